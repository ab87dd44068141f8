#!/usr/bin/env python3
"""Independent reading of the team play standings rules, for cross-checking norvalo-cli.

Usage: reference_standings.py --settings FILE [--first N] [--count K] PARSE.json

PARSE.json is the output of `norvalo-cli parse --json LOG`. The rules are read from the
`teamplay` element of the settings FILE. Prints the standings in the layout of
`norvalo-cli standings --json`.

Rules counted here, in short:
- a result's team, by the clan tag written on that result's line (a player who changes or drops
  his tag keeps the games he played before): public play: a team of its own named after the
  player; internal play: the same, but only for results whose clan tag is the first listed team
  (ignoring case); otherwise the team named after the clan tag when the tag is one of the listed
  teams (ignoring case); a player of a team has its first counted result's tag;
- three ranking lists (placing: the game's own value or the team play weight; biggest fish;
  team play weight), zero values left out, a disqualified result counts as 0 everywhere;
- points from the tables with or without the biggest-fish tie-break, a per-team limit of
  scoring members outside public play unless every member scores;
- missed games in a row (a game played for another team or for none is missed), inactive above
  three, dropped in public play unless kept;
- teams and players sorted into standings and scoreboard order after every game.
"""

import argparse
import datetime
import functools
import json
import re
import sys
import xml.etree.ElementTree as ET

UINT_MAX = 4294967295

CARP_FAMILY = ("särki", "seipi", "lahna", "pasuri", "sulkava", "säyne", "sorva", "salakka",
               "turpa", "toutain", "ruutana", "miekkasärki", "suutari")

# Competition types whose own result value is a weight.
WEIGHT_TYPES = {0, 2, 6, 8, 10, 12, 14, 16, 18, 23}


def lower(text):
    # Every letter the game can write is a Windows-1252 letter, for which Unicode lower-casing
    # is the program's lower-casing; comparisons then go code unit by code unit.
    return text.lower()


# ---------------------------------------------------------------------------------------------
# Settings


def scan_unsigned(text):
    """Reads text the way "%u" does; None when it does not parse."""
    m = re.match(r"\s*([+-]?)(\d+)", text or "")
    if not m:
        return None
    value = int(m.group(2))
    if value > UINT_MAX:
        value = UINT_MAX
    if m.group(1) == "-":
        value = (-value) % (UINT_MAX + 1)
    return value


def read_bool(element, name, default):
    child = element.find(name) if element is not None else None
    if child is None:
        return default
    text = child.text or ""
    if text.lower() in ("true", "yes") or text == "1":
        return True
    if text.lower() in ("false", "no") or text == "0":
        return False
    return default


def read_unsigned(element, name, default, maximum):
    child = element.find(name) if element is not None else None
    if child is None:
        return default
    value = scan_unsigned(child.text)
    if value is None:
        return default
    return min(value, maximum)


def read_table(element, name, child_name):
    """Placing or fish point table; None when the element is missing (the list stays as it was)."""
    table_element = element.find(name)
    if table_element is None:
        return None
    table = []
    for number, child in enumerate(table_element.findall(child_name), start=1):
        value = scan_unsigned(child.text)
        if value is None:
            value = number
        if value == UINT_MAX:
            continue
        table.append(value)
    return table


def load_rules(path):
    rules = {
        "public": False, "internal": False, "allPlayers": False, "pointCount": 4, "teams": [],
        "byPosition": True, "tieBreak": False, "points": [], "fishPoints": [], "keepInactive": False,
    }
    tp = ET.parse(path).getroot().find("teamplay")
    if tp is None:
        return rules
    teams = tp.find("teams")
    if teams is not None:
        rules["internal"] = read_bool(teams, "internalcompetition", False)
        rules["public"] = read_bool(teams, "publiccompetition", False)
        rules["pointCount"] = read_unsigned(teams, "pointcount", 4, 31)
        rules["allPlayers"] = read_bool(teams, "allplayers", False)
        names_element = teams.find("teamnames")
        if names_element is not None:
            names = []
            for child in names_element.findall("teamname"):
                name = (child.text or "").strip()
                if name and name not in names:
                    names.append(name)
            rules["teams"] = names
    rules["byPosition"] = read_bool(tp, "countbyposition", True)
    rules["tieBreak"] = read_bool(tp, "deucelargestfish", False)
    rules["keepInactive"] = read_bool(tp, "keepinactiveplayers", False)
    for key, name, child in (("points", "points", "point"), ("fishPoints", "fishpoints", "fishpoint")):
        table = read_table(tp, name, child)
        if table is not None:
            rules[key] = table
    return rules


# ---------------------------------------------------------------------------------------------
# Values of a result


def species_sum(result, accept):
    return sum(item["totalWeight"] for item in result["items"] if accept(item["fish"]))


def species_biggest(result, accept):
    return max((item["biggest"] for item in result["items"] if accept(item["fish"])), default=0)


def is_carp(fish):
    return lower(fish) in CARP_FAMILY


def exactly(*names):
    return lambda fish: fish in names


def team_play_weight(ctype, result):
    if ctype in WEIGHT_TYPES:
        return result["weight"]
    if ctype == 1:
        return species_sum(result, lambda fish: fish != "kiiski")
    if ctype in (3, 4, 5, 21, 22):
        return species_sum(result, lambda fish: True)
    by_species = {7: exactly("pasuri"), 9: exactly("kiiski"), 11: exactly("ahven"),
                  13: exactly("taimen", "kirjolohi"), 15: exactly("hauki"), 17: exactly("kuha"),
                  19: is_carp, 20: is_carp, 24: exactly("made")}
    if ctype in by_species:
        return species_sum(result, by_species[ctype])
    return 0  # practice and the unknown type


def largest_of(result, species):
    """The largest of the biggest fish of the named species, a species not caught counting as 0
    (which only matters for a biggest fish that the game's 32-bit value reads as negative)."""
    caught = {}
    for item in result["items"]:
        for name in species:
            if lower(item["fish"]) == lower(name) if species is CARP_FAMILY else item["fish"] == name:
                caught[name] = item["biggest"]
    return max(caught.get(name, 0) for name in species)


def largest_fish(ctype, result):
    if ctype in (0, 1, 2, 3, 5, 21, 22):
        # The player's biggest fish of all, 0 without a catch.
        return species_biggest(result, lambda fish: True)
    if ctype == 4:
        return result["weight"]
    by_species = {6: ("pasuri",), 7: ("pasuri",), 8: ("kiiski",), 9: ("kiiski",), 10: ("ahven",),
                  11: ("ahven",), 12: ("taimen", "kirjolohi"), 13: ("taimen", "kirjolohi"), 14: ("hauki",),
                  15: ("hauki",), 16: ("kuha",), 17: ("kuha",), 19: CARP_FAMILY, 20: CARP_FAMILY, 23: ("made",)}
    if ctype in by_species:
        return largest_of(result, by_species[ctype])
    return 0  # 18, 24, 25 and the unknown type have no biggest fish


# ---------------------------------------------------------------------------------------------
# Standings


class Record:
    def __init__(self, game, previous):
        self.game = game  # index of the counted game
        self.game_weight = self.game_points = self.game_fish = 0
        self.total_points = previous.total_points if previous else 0
        self.total_weight = previous.total_weight if previous else 0
        self.total_fish = previous.total_fish if previous else 0


class Results:
    def __init__(self):
        self.latest_weight = self.latest_points = self.latest_fish = 0
        self.current = None
        self.records = []

    def ensure(self, game):
        """The record of this game, appended (totals carried over) when there is none yet."""
        if self.current is None or self.current.game != game:
            self.current = Record(game, self.records[-1] if self.records else None)
            self.records.append(self.current)
        return self.current

    def totals(self):
        last = self.records[-1] if self.records else None
        return (last.total_points, last.total_fish, last.total_weight) if last else (0, 0, 0)


class Player:
    def __init__(self, name, clan_tag, team):
        self.name = name
        self.clan_tag = clan_tag
        self.team = team
        self.missed = 0
        self.active = True
        self.results = Results()


class Team:
    def __init__(self, name):
        self.name = name
        self.key = lower(name)
        self.marked = False
        self.before = (0, 0, 0)
        self.results = Results()
        self.players = []
        self.player_map = {}

    def has_player_in_latest_game(self):
        return any(p.missed == 0 for p in self.players)


class Standings:
    def __init__(self, rules):
        self.rules = rules
        self.teams = []
        self.team_map = {}
        self.players = []
        self.games = 0
        self.start = None
        self.end = None
        self.duration = 0

    # -- teams

    def team_name_of(self, result):
        rules = self.rules
        tag = result["clanTag"]
        if rules["public"]:
            return result["name"]
        if rules["internal"]:
            if rules["teams"] and lower(tag) == lower(rules["teams"][0]):
                return result["name"]
            return None
        for name in rules["teams"]:
            if lower(name) == lower(tag):
                return tag
        return None

    def find_or_add_team(self, name):
        team = self.team_map.get(lower(name))
        if team is None:
            team = Team(name)
            self.team_map[team.key] = team
            self.teams.append(team)
        return team

    def find_player(self, team, result, game):
        player = team.player_map.get(lower(result["name"]))
        if player is None:
            player = Player(result["name"], result["clanTag"], team)
            team.player_map[lower(result["name"])] = player
            team.players.append(player)
            self.players.append(player)
        player.results.ensure(game)
        return player

    # -- awarding

    def limit_allows(self, counters, team, limit):
        if limit is None:
            return True
        seen = counters.get(team.key)
        if seen is None:
            counters[team.key] = 1
            return True
        if seen >= limit:
            return False
        counters[team.key] = seen + 1
        return True

    def award_points(self, groups, table, fish, limit, game):
        if not table:
            return
        counters = {}
        position = 0
        tie_break = self.rules["tieBreak"]
        for value, entries in groups:
            if tie_break:
                # Stable sort: larger biggest fish first, then the larger place number first.
                entries = sorted(entries, key=lambda e: (-e["biggest"], -e["place"]))
            for entry in entries:
                team = entry["team"]
                if not self.limit_allows(counters, team, limit):
                    continue
                player = self.find_player(team, entry["result"], game)
                points = table[position]
                prec = player.results.current
                trec = team.results.current
                if fish:
                    player.results.latest_fish = points
                    prec.game_fish += points
                    prec.total_fish += points
                    trec.game_fish += points
                    trec.total_fish += points
                else:
                    player.results.latest_points = points
                    prec.game_points += points
                    prec.total_points += points
                    trec.game_points += points
                    trec.total_points += points
                player.active = True
                player.missed = 0
                if tie_break:
                    position += 1
                    if position >= len(table):
                        return
            if not tie_break:
                position += len(entries)
                if position >= len(table):
                    return

    def award_weight(self, groups, limit, game):
        counters = {}
        for value, entries in groups:
            for entry in entries:
                team = entry["team"]
                if not self.limit_allows(counters, team, limit):
                    continue
                player = self.find_player(team, entry["result"], game)
                player.results.latest_weight = value
                for rec in (player.results.current, team.results.current):
                    rec.game_weight += value
                    rec.total_weight += value
                player.active = True
                player.missed = 0

    # -- one game

    def add_competition(self, competition):
        rules = self.rules
        game = self.games
        ctype = competition["competitionType"]
        if self.games == 0:
            self.start = parse_time(competition["startTime"])

        placing, fish, weight = [], [], []

        def add_entry(groups, value, entry):
            if value == 0:
                return
            for group_value, entries in groups:
                if group_value == value:
                    entries.append(entry)
                    return
            groups.append((value, [entry]))

        for result in competition["results"]:
            name = self.team_name_of(result)
            if name is None:
                continue
            team = self.find_or_add_team(name)
            team.results.ensure(game)
            if not team.marked:
                team.before = team.results.totals()
                team.marked = True
            if result["disqualified"]:
                tp_weight = biggest = own = 0
            else:
                tp_weight = team_play_weight(ctype, result)
                biggest = largest_fish(ctype, result)
                own = result["weight"]
            entry = {"team": team, "result": result, "biggest": biggest, "place": result["place"]}
            add_entry(placing, own if rules["byPosition"] else tp_weight, entry)
            add_entry(fish, biggest, entry)
            add_entry(weight, tp_weight, entry)

        for groups in (placing, fish, weight):
            groups.sort(key=lambda g: -g[0])
        placing = trim(placing, rules["points"])
        fish = trim(fish, rules["fishPoints"])

        limit = None if rules["public"] or rules["allPlayers"] else rules["pointCount"]
        self.award_points(placing, rules["points"], False, limit, game)
        self.award_points(fish, rules["fishPoints"], True, limit, game)
        self.award_weight(weight, limit, game)

        self.update_participation(competition)
        self.sort()

        for team in self.teams:
            if team.marked:
                points, fish_points, grams = team.results.totals()
                team.results.latest_points = points - team.before[0]
                team.results.latest_fish = fish_points - team.before[1]
                team.results.latest_weight = grams - team.before[2]
                team.marked = False

        self.games += 1
        self.end = parse_time(competition["startTime"]) + datetime.timedelta(minutes=competition["minutes"])
        self.duration = int((self.end - self.start).total_seconds())

    def update_participation(self, competition):
        # A player takes part for a team only with a result that counts for that team.
        taking_part = set()
        for r in competition["results"]:
            team = self.team_name_of(r)
            if team is not None:
                taking_part.add((lower(team), lower(r["name"])))
        drop = self.rules["public"] and not self.rules["keepInactive"]
        for team in list(reversed(self.teams)):
            for player in list(reversed(team.players)):
                if (team.key, lower(player.name)) in taking_part:
                    player.active = True
                    player.missed = 0
                else:
                    player.missed += 1
                    if player.missed > 3:
                        player.active = False
                if drop and not player.active:
                    self.players.remove(player)
                    self.teams.remove(team)
                    del self.team_map[team.key]
                    break  # the team went with its player

    # -- order

    def sort(self):
        by_position = self.rules["byPosition"]

        def team_value(team):
            points, fish_points, grams = team.results.totals()
            return points + fish_points if by_position else grams

        def team_order(a, b):
            a_in, b_in = a.has_player_in_latest_game(), b.has_player_in_latest_game()
            if a_in != b_in:
                return -1 if a_in else 1
            ka, kb = a.key, b.key
            if a_in:
                va, vb = team_value(a), team_value(b)
                if va != vb:
                    return -1 if va > vb else 1
                if by_position:
                    return -1 if ka < kb else (1 if ka > kb else 0)
                return -1 if ka > kb else (1 if ka < kb else 0)
            return -1 if ka < kb else (1 if ka > kb else 0)

        def player_value(player):
            points, fish_points, grams = player.results.totals()
            return points + fish_points if by_position else grams

        def player_order(a, b):
            a_in, b_in = a.missed == 0, b.missed == 0
            if a_in != b_in:
                return -1 if a_in else 1
            if a_in:
                va, vb = player_value(a), player_value(b)
                if va != vb:
                    return -1 if va > vb else 1
            ka, kb = lower(a.name), lower(b.name)
            return -1 if ka > kb else (1 if ka < kb else 0)

        self.teams.sort(key=functools.cmp_to_key(team_order))
        for team in self.teams:
            team.players.sort(key=functools.cmp_to_key(player_order))
        self.players.sort(key=functools.cmp_to_key(player_order))

    # -- output

    def to_json(self):
        def player_json(player, with_team):
            points, fish_points, grams = player.results.totals()
            doc = {"name": player.name, "clanTag": player.clan_tag}
            if with_team:
                doc["team"] = player.team.name
            doc.update({"missedGames": player.missed, "active": player.active, "totalPoints": points,
                        "totalFishPoints": fish_points, "totalWeight": grams})
            return doc

        teams = []
        for team in self.teams:
            points, fish_points, grams = team.results.totals()
            teams.append({"name": team.name, "active": team.has_player_in_latest_game(),
                          "totalPoints": points, "totalFishPoints": fish_points, "totalWeight": grams,
                          "latestPoints": team.results.latest_points,
                          "latestFishPoints": team.results.latest_fish,
                          "latestWeight": team.results.latest_weight,
                          "players": [player_json(p, False) for p in team.players]})
        return {"games": self.games, "startTime": format_time(self.start), "endTime": format_time(self.end),
                "durationSeconds": self.duration, "teams": teams,
                "players": [player_json(p, True) for p in self.players]}


def trim(groups, table):
    """Keeps the leading groups until they hold at least a table's worth of entries or groups."""
    if not table:
        return []
    kept, entries = [], 0
    for group in groups:
        if entries >= len(table) or len(kept) >= len(table):
            break
        kept.append(group)
        entries += len(group[1])
    return kept


def parse_time(text):
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S")


def format_time(value):
    return value.strftime("%Y-%m-%dT%H:%M:%S") if value is not None else None


def finished_network_games(parse_doc):
    for game in parse_doc["games"]:
        for competition in game["competitions"]:
            if competition["gameType"] in (3, 4) and competition["status"] == 1:
                yield competition


def count_standings(parse_doc, rules, first=0, count=None):
    standings = Standings(rules)
    games = list(finished_network_games(parse_doc))[first:]
    if count is not None:
        games = games[:count]
    for competition in games:
        standings.add_competition(competition)
    return standings.to_json()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--settings", required=True)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--count", type=int, default=None)
    parser.add_argument("parse_json")
    args = parser.parse_args(argv)
    with open(args.parse_json, encoding="utf-8") as f:
        doc = json.load(f)
    print(json.dumps(count_standings(doc, load_rules(args.settings), args.first, args.count), ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
