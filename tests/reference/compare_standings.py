#!/usr/bin/env python3
"""Cross-checks `norvalo-cli standings --json` against reference_standings.py.

Usage: compare_standings.py --cli CLI --loggen LOGGEN --work DIR [--seeds N] [--rules R]

For every seed, three logs are made with norvalo-loggen (8 sessions each):
- "plain": as generated, parsed strictly;
- "marked": the same log with its network games given every competition type in turn, many
  results marked disqualified, some set to 0 g, results and biggest fish cut to their leading
  digit in half of the games (so that values tie), a few results and biggest fish written with
  ten digits that read as negative, and some clan tags written in other letter case; parsed
  strictly;
- "faults": a log generated with --faults and marked the same way, parsed leniently (--safe).
For every log, R rule sets (a fixed few and random ones: public, internal, team lists of 1 to 3
of the log's clan tags in any letter case, point counts, all players, by position or by weight,
the tie-break, keeping inactive players, point tables of different lengths and with unreadable
or repeated values, --first/--count windows) are written into a copy of the settings beside the
CLI, counted by the CLI and by the reference, and the two JSON documents compared exactly
(key and list order included). Prints the first differences and exits 1 on any.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_standings  # noqa: E402

# ---------------------------------------------------------------------------------------------
# Logs

RESULTS_HEADER = re.compile(r"Competition\s+?finished\.\s*?Results:", re.I)
RESULT_LINE = re.compile(r"(\s*?\*?\d{1,3}\.\s*)(.+?)(\s*?)(\d{1,10})(\s*?g)(\s*?\(disq\))?", re.I)
SPECIES_LINE = re.compile(r"(.*\(Suurin:\s*?)(\d{1,10})(\s*?g\))", re.I)
COMPETITION_START = re.compile(r"new\s*?(.*?)\s*?competition\s+?started:", re.I)
NETWORK_START_DATA = re.compile(r"(new\s*?LAN\s+(?:CLIENT|SERVER)\s*?competition\s+?started:.*\()"
                                r"([^/]*/[^/]*/[^/]*/)([^/]*)(/[^/)]*\).*)", re.I)
# Competition type tokens by value; the marked logs give their network games every type in turn.
COMPETITION_TYPES = [
    "NORMAL", "QUANTITY", "ALLSPECIES", "ALLSPECIESQUANTITY", "BIGGESTFISH", "MOSTSPECIES",
    "ONLYSILVERBREAM", "ONLYSILVERBREAMQUANTITY", "ONLYRUFFE", "ONLYRUFFEQUANTITY", "ONLYPERCH",
    "ONLYPERCHQUANTITY", "ONLYTROUT", "ONLYTROUTQUANTITY", "ONLYPIKE", "BIGGESTPIKE", "ONLYZANDER",
    "BIGGESTZANDER", "CARPFAMILYFISH", "CARPFAMILYFISHQUANTITY", "BIGGESTCARPFAMILYFISH",
    "THREEBIGGESTFISH", "FIVEBIGGESTFISH", "ONLYBURBOT", "ONLYBURBOTQUANTITY", "PRACTICE",
]


def leading_digit(value):
    """1234 -> 1000, 381 -> 300: values of one magnitude tie."""
    q = 10 ** (len(str(value)) - 1)
    return value // q * q


def wrapped(grams):
    """Ten digits that the game's 32-bit value reads as a negative number."""
    return 2 ** 32 - grams


def mark_log(data, rng):
    """Gives the network games every competition type in turn, disqualifies about a sixth of the
    results, zeroes a few, makes values tie in half of the games, writes a few values that read
    as negative and changes the letter case of some clan tags."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    in_results = False
    coarse = False
    network_games = rng.randrange(len(COMPETITION_TYPES))
    out = []
    for raw in lines:
        cr = raw.endswith("\r")
        line = raw[:-1] if cr else raw
        stripped = line.strip()
        if COMPETITION_START.match(stripped):
            coarse = rng.random() < 0.5
            in_results = False
            m = NETWORK_START_DATA.fullmatch(line)
            if m:
                line = m.group(1) + m.group(2) + COMPETITION_TYPES[network_games % len(COMPETITION_TYPES)] + m.group(4)
                network_games += 1
        elif RESULTS_HEADER.fullmatch(stripped):
            in_results = True
        elif in_results and RESULT_LINE.fullmatch(stripped):
            m = RESULT_LINE.fullmatch(stripped)
            lead, name, gap, grams, unit, disq = m.groups()
            grams = int(grams)
            if coarse and grams > 0:
                grams = leading_digit(grams)
            if rng.random() < 0.05:
                grams = 0
            elif rng.random() < 0.02:
                grams = wrapped(rng.randint(1, 3000))
            if name.startswith("[") and rng.random() < 0.15:
                close = name.find("]")
                if close > 0:
                    tag = name[1:close]
                    name = "[" + (tag.lower() if rng.random() < 0.5 else tag.upper()) + name[close:]
            if disq is None and rng.random() < 0.16:
                disq = " (disq)"
            line = lead + name + (gap or " ") + str(grams) + unit + (disq or "")
        else:
            in_results = False
            m = SPECIES_LINE.fullmatch(stripped)
            if m and coarse:
                line = m.group(1) + str(leading_digit(int(m.group(2)))) + m.group(3)
            m = SPECIES_LINE.fullmatch(line.strip())
            if m and rng.random() < 0.01:
                line = m.group(1) + str(wrapped(rng.randint(1, 500))) + m.group(3)
        out.append(line + ("\r" if cr else ""))
    return "\n".join(out).encode("latin-1")


def run(cmd):
    return subprocess.run(cmd, capture_output=True)


# ---------------------------------------------------------------------------------------------
# Rule sets

POINT_TABLES = [
    ["10", "8", "6", "5", "4", "3", "2", "1"],
    ["10", "8", "6"],
    ["5"],
    [],
    None,  # no element: no placing points
    [str(v) for v in range(40, 0, -2)],
    ["10", "8", "8", "x", "5"],  # a repeated value kept, an unreadable one takes its number
    ["3", "-1", "2", "0"],       # -1 reads as the largest unsigned value, which is skipped
    ["1", "2", "3", "4"],
    ["25", "18", "15", "12", "10", "8", "6", "4", "2", "1"],
]
FISH_TABLES = [["3", "2", "1"], [], None, ["1"], ["7", "5", "3", "2", "1", "0"], ["2", "2", "1"], ["4", "3"]]
POINT_COUNTS = ["0", "1", "2", "31", "4", "3", "40", "abc", None]


def log_tags(parse_doc):
    """Clan tags of the log, the most used first."""
    players = {}
    for competition in reference_standings.finished_network_games(parse_doc):
        for result in competition["results"]:
            if result["clanTag"]:
                players.setdefault(result["clanTag"].lower(), set()).add(result["name"].lower())
    spelled = {}
    for competition in reference_standings.finished_network_games(parse_doc):
        for result in competition["results"]:
            spelled.setdefault(result["clanTag"].lower(), result["clanTag"])
    return [spelled[k] for k in sorted(players, key=lambda k: (-len(players[k]), k))]


def spelled_as(rng, tag):
    return rng.choice([tag, tag, tag.lower(), tag.upper(), " " + tag + " ", "\t" + tag])


def random_rules(rng, tags, games):
    mode = rng.choice(["teams"] * 4 + ["public"] * 2 + ["internal"] * 2 + ["both"])
    names = []
    if tags:
        top = tags[:4]
        for tag in rng.sample(top, min(len(top), rng.randint(1, 3))):
            names.append(spelled_as(rng, tag))
    if rng.random() < 0.3:
        names.insert(rng.randint(0, len(names)), rng.choice(["Nobody", "", "   ", names[0] if names else "X", names[0].lower() if names else "x"]))
    if mode == "internal" and rng.random() < 0.1:
        names = []
    window = rng.choice(["all", "all", "all", "from", "slice", "none", "past"])
    first, count = {
        "all": (0, None),
        "from": (rng.randint(0, max(0, games - 1)), None),
        "slice": (rng.randint(0, max(0, games // 2)), rng.randint(1, max(1, games // 2))),
        "none": (0, 0),
        "past": (games + 2, None),
    }[window]
    return {
        "public": rng.choice(["true", "True", "yes"]) if mode in ("public", "both") else rng.choice(["false", None]),
        "internal": "true" if mode in ("internal", "both") else rng.choice(["false", "0", None]),
        "pointcount": rng.choice(POINT_COUNTS),
        "allplayers": rng.choice(["true", "false", "false", "no", "1", None]),
        "teamnames": names,
        "countbyposition": rng.choice(["true", "false", "false", None, "no", "Yes"]),
        "deucelargestfish": rng.choice(["true", "false", None, "1"]),
        "keepinactiveplayers": rng.choice(["true", "false", None]),
        "points": rng.choice(POINT_TABLES),
        "fishpoints": rng.choice(FISH_TABLES),
        "first": first,
        "count": count,
    }


def fixed_rules(tags, games):
    """A few rule sets every log gets, so that each option is met whatever the random draw."""
    two = tags[:2] or ["ICE"]
    base = {"public": "false", "internal": "false", "pointcount": "2", "allplayers": "false",
            "teamnames": list(two), "countbyposition": "true", "deucelargestfish": "false",
            "keepinactiveplayers": "false", "points": POINT_TABLES[0], "fishpoints": FISH_TABLES[0],
            "first": 0, "count": None}
    return [
        dict(base),
        dict(base, deucelargestfish="true", pointcount="0"),
        dict(base, countbyposition="false", deucelargestfish="true", points=POINT_TABLES[1]),
        dict(base, allplayers="true", teamnames=tags[:3] or ["ICE"], fishpoints=[]),
        dict(base, public="true", teamnames=[]),
        dict(base, public="true", keepinactiveplayers="true", deucelargestfish="true"),
        dict(base, internal="true", teamnames=tags[:2] or ["ICE"], pointcount="1"),
        dict(base, public="true", countbyposition="false", points=[], first=2, count=7),
        # Single games: equal totals are common, so the name orders decide.
        dict(base, public="true", countbyposition="false", first=games // 2, count=1),
        dict(base, public="true", first=games // 3, count=1, points=POINT_TABLES[6], fishpoints=[]),
        dict(base, teamnames=tags[:4] or ["ICE"], countbyposition="false", first=games - 1, count=1),
    ]


def settings_text(template, rules):
    """The settings template with its team play rules replaced."""
    def element(name, value):
        return "" if value is None else "<%s>%s</%s>" % (name, escape(value), name)

    def table(name, child, values):
        if values is None:
            return ""
        return "<%s>%s</%s>" % (name, "".join(element(child, v) for v in values), name)

    teams = "<teams>%s%s%s%s<teamnames>%s</teamnames></teams>" % (
        element("internalcompetition", rules["internal"]), element("publiccompetition", rules["public"]),
        element("pointcount", rules["pointcount"]), element("allplayers", rules["allplayers"]),
        "".join(element("teamname", n) for n in rules["teamnames"]))
    replacements = [
        (r"<teams>.*?</teams>", teams),
        (r"<countbyposition>.*?</countbyposition>", element("countbyposition", rules["countbyposition"])),
        (r"<deucelargestfish>.*?</deucelargestfish>", element("deucelargestfish", rules["deucelargestfish"])),
        (r"<keepinactiveplayers>.*?</keepinactiveplayers>",
         element("keepinactiveplayers", rules["keepinactiveplayers"])),
        (r"<points>.*?</points>", table("points", "point", rules["points"])),
        (r"<fishpoints>.*?</fishpoints>", table("fishpoints", "fishpoint", rules["fishpoints"])),
    ]
    start = template.index("<teamplay>")
    end = template.index("</teamplay>")
    block = template[start:end]
    for pattern, text in replacements:
        block, n = re.subn(pattern, lambda _m, t=text: t, block, count=1, flags=re.S)
        if n != 1:
            raise RuntimeError("settings template has no %s" % pattern)
    return template[:start] + block + template[end:]


def describe(rules):
    keys = ("public", "internal", "pointcount", "allplayers", "teamnames", "countbyposition",
            "deucelargestfish", "keepinactiveplayers", "points", "fishpoints", "first", "count")
    return ", ".join("%s=%s" % (k, json.dumps(rules[k], ensure_ascii=False)) for k in keys)


# ---------------------------------------------------------------------------------------------
# Comparison


def first_difference(a, b, path=()):
    if type(a) is not type(b):
        return path
    if isinstance(a, dict):
        if list(a.keys()) != list(b.keys()):
            return path + ("<keys %s vs %s>" % (list(a.keys()), list(b.keys())),)
        for k in a:
            d = first_difference(a[k], b[k], path + (k,))
            if d is not None:
                return d
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, path + (i,))
            if d is not None:
                return d
        if len(a) != len(b):
            return path + ("<length %d vs %d>" % (len(a), len(b)),)
        return None
    return None if a == b else path


def value_at(doc, path):
    for k in path:
        try:
            doc = doc[k]
        except (KeyError, IndexError, TypeError):
            return "<absent>"
    return doc


def short(value):
    text = json.dumps(value, ensure_ascii=False)
    return text if len(text) <= 600 else text[:600] + "..."


def report(case, cli_doc, ref_doc):
    path = first_difference(cli_doc, ref_doc)
    print("MISMATCH %s" % case["name"])
    print("  log:      %s%s" % (case["log"], " (--safe)" if case["safe"] else ""))
    print("  settings: %s" % case["settings"])
    print("  rules:    %s" % describe(case["rules"]))
    print("  at:       %s" % "/".join(str(p) for p in path))
    where = path
    while where and not isinstance(value_at(cli_doc, where), dict):
        where = where[:-1]
    print("  program:   %s" % short(value_at(cli_doc, path)))
    print("  reference: %s" % short(value_at(ref_doc, path)))
    if where:
        print("  program's   %s: %s" % ("/".join(map(str, where)), short(value_at(cli_doc, where))))
        print("  reference's %s: %s" % ("/".join(map(str, where)), short(value_at(ref_doc, where))))


def first_differing_game(case, base_cmd, parse_doc):
    """Counts ever longer runs of games from the window's start until the program and the
    reference part; prints that game with the values the reference gives its results."""
    rules = case["rules"]
    games = list(reference_standings.finished_network_games(parse_doc))[rules["first"]:]
    if rules["count"] is not None:
        games = games[:rules["count"]]
    reference_rules = reference_standings.load_rules(case["settings"])
    for k in range(1, len(games) + 1):
        done = run(base_cmd + ["--first", str(rules["first"]), "--count", str(k), "--json", case["log"]])
        if done.returncode != 0:
            return
        ref = reference_standings.count_standings(parse_doc, reference_rules, rules["first"], k)
        if json.loads(done.stdout) != ref:
            game = games[k - 1]
            ctype = game["competitionType"]
            print("  first differing game: #%d of the window (%s, line %d, competition type %d)"
                  % (k, game["startTime"], game["position"], ctype))
            for r in game["results"]:
                print("    %2d. %-24s weight %6d%s  team play weight %d, largest fish %d, catch %s" % (
                    r["place"], ("[%s]" % r["clanTag"] if r["clanTag"] else "") + r["name"], r["weight"],
                    " disq" if r["disqualified"] else "", reference_standings.team_play_weight(ctype, r),
                    reference_standings.largest_fish(ctype, r),
                    ", ".join("%s %d/%d" % (i["fish"], i["totalWeight"], i["biggest"]) for i in r["items"])))
            return


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--loggen", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--seeds", type=int, default=2)
    parser.add_argument("--rules", type=int, default=40, help="rule sets per log")
    parser.add_argument("--show", type=int, default=8, help="mismatches shown in full")
    args = parser.parse_args(argv)

    template_path = os.path.join(os.path.dirname(os.path.abspath(args.cli)), "Norvalo.settings")
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    os.makedirs(args.work, exist_ok=True)

    cases = 0
    mismatches = 0
    for seed in range(1, args.seeds + 1):
        rng = random.Random(seed * 7919)
        plain = os.path.join(args.work, "s%d_plain.log" % seed)
        faults = os.path.join(args.work, "s%d_faults.log" % seed)
        for out, extra in ((plain, []), (faults, ["--faults"])):
            done = run([args.loggen, "--seed", str(seed), "--sessions", "8"] + extra + [out])
            if done.returncode != 0:
                print("norvalo-loggen failed: %s" % done.stderr.decode(errors="replace"), file=sys.stderr)
                return 2
        marked = os.path.join(args.work, "s%d_marked.log" % seed)
        with open(plain, "rb") as f:
            data = f.read()
        with open(marked, "wb") as f:
            f.write(mark_log(data, rng))
        with open(faults, "rb") as f:
            data = f.read()
        with open(faults, "wb") as f:
            f.write(mark_log(data, rng))

        for log, safe in ((plain, False), (marked, False), (faults, True)):
            mode = ["--safe"] if safe else []
            done = run([args.cli, "parse"] + mode + ["--json", log])
            parse_doc = json.loads(done.stdout)
            if not parse_doc["ok"]:
                print("parse of %s failed: %s (line %s)" % (log, parse_doc["errorText"], parse_doc["errorLineNumber"]),
                      file=sys.stderr)
                return 2
            tags = log_tags(parse_doc)
            games = sum(1 for _ in reference_standings.finished_network_games(parse_doc))
            rule_sets = fixed_rules(tags, games)
            while len(rule_sets) < args.rules:
                rule_sets.append(random_rules(rng, tags, games))
            for number, rules in enumerate(rule_sets):
                name = "%s#%d" % (os.path.basename(log), number)
                settings = os.path.join(args.work, "%s.settings" % name.replace("#", "_r"))
                with open(settings, "w", encoding="utf-8") as f:
                    f.write(settings_text(template, rules))
                cmd = [args.cli, "standings", "--settings", settings] + mode
                if rules["first"]:
                    cmd += ["--first", str(rules["first"])]
                if rules["count"] is not None:
                    cmd += ["--count", str(rules["count"])]
                cmd += ["--json", log]
                done = run(cmd)
                cases += 1
                case = {"name": name, "log": log, "safe": safe, "settings": settings, "rules": rules}
                if done.returncode != 0:
                    mismatches += 1
                    print("FAILED %s: exit %d: %s" % (" ".join(cmd), done.returncode,
                                                      done.stderr.decode(errors="replace").strip()))
                    continue
                cli_doc = json.loads(done.stdout)
                ref_doc = reference_standings.count_standings(
                    parse_doc, reference_standings.load_rules(settings), rules["first"], rules["count"])
                if cli_doc != ref_doc or first_difference(cli_doc, ref_doc) is not None:
                    mismatches += 1
                    if mismatches <= args.show:
                        report(case, cli_doc, ref_doc)
                        print("  rerun:     %s" % " ".join(cmd))
                        first_differing_game(case, [args.cli, "standings", "--settings", settings] + mode, parse_doc)
                    else:
                        print("MISMATCH %s (rules: %s)" % (name, describe(rules)))
                else:
                    os.remove(settings)

    print("standings: %d cases, %d mismatches" % (cases, mismatches))
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
