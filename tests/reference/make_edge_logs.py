#!/usr/bin/env python3
"""Writes small hand-made game logs that exercise corner cases of the parser.

Usage: make_edge_logs.py OUTDIR
Each log is written as Windows-1252 bytes with CR LF line ends unless the
case says otherwise; compare.sh parses every one in both modes.
"""

import os
import sys

START = "---------- NEW GAME STARTS (v1.0) [17.02.2010 21:31] ----------"
EXIT = "GAME EXIT. Play time: 100 min. Total competitions: 1 [17.02.2010 23:11]"
FIN = "Competition finished. Results:"


def lan(lake="Oulujärvi", data="4.10. 16:25/60/EASY/NORMAL/NORMAL ICE", kind="LAN SERVER",
        ts="17.02.2010 21:34"):
    return f"New {kind} competition started: {lake} ({data}) [{ts}]"


def single(data="30/WINTER/DAY/NORMAL/NORMAL ICE", lake="Lammi", ts="17.02.2010 21:40"):
    return f"New SINGLE PLAYER competition started: {lake} ({data}) [{ts}]"


def practice(data="x/WINTER/MORNING/x/NORMAL ICE", lake="Lammi"):
    return f"New PRACTICE competition started: {lake} ({data}) [17.02.2010 21:40]"


def cup(data="9.1. 10:45/60/MEDIUM/NORMAL/NORMAL ICE", lake="Kallavesi"):
    return f"New CUP competition started: {lake} ({data}) [17.02.2010 21:50]"


def sp(name, count=1, total=100, biggest=100):
    return f"{name} Lukumäärä: {count} Yhteispaino: {total} (Suurin: {biggest} g)"


def join(name="Pekka", ip="10.0.0.5", verb="joined"):
    addr = f" (ip: {ip})" if ip else ""
    return f"<-- {name} {verb} the game{addr}. [17.02.2010 21:39]"


# A complete, well-formed network competition.
FULL = [lan(), FIN, "1. [ABC]Pekka [FI] 300 g", "*2. Matti [FI] 200 g", "3. Ville 100 g",
        "Omat kalat:", sp("ahven", 2, 200, 150), "Pekka:", sp("kuha", 1, 300, 300),
        "Ville:", sp("särki", 3, 100, 50), "Isoin kala:", "Pekka kuha 300 g"]


def session(*body, end=True):
    return [START, *body] + ([EXIT] if end else [])


CASES = {
    "basic": session(*FULL),
    "empty": [],
    "no_sessions": ["just some text", "Medium cup is open!", ""],
    # Enumeration tokens.
    "tod_afternoon": session(single("30/ winter / afternoon /NORMAL/NORMAL ICE"), "Competition aborted (3 min)"),
    "tod_day_case": session(single("30/Spring/ Day /Quantity/slippery ice"), "Competition aborted (3 min)"),
    "ctype_blank": session(single("30/AUTUMN/NIGHT/Biggest Fish/NORMAL ICE"), "Competition aborted (3 min)"),
    "ctype_comma_tab": session(single("30/AUTUMN/EVENING/biggest,\tfish/NORMAL ICE"), "Competition aborted (3 min)"),
    "ice_two_blanks": session(single("30/AUTUMN/EVENING/NORMAL/NORMAL  ICE")),
    "unknown_season": session(single("30/SUMMER/EVENING/NORMAL/NORMAL ICE")),
    "unknown_tod": session(single("30/WINTER/NOON/NORMAL/NORMAL ICE")),
    "unknown_ctype": session(single("30/WINTER/DAY/WHATEVER/NORMAL ICE")),
    "unknown_difficulty": session(lan(data="4.10. 16:25/60/EASYISH/NORMAL/NORMAL ICE")),
    "unknown_game_type": session("New WEIRD competition started: Lammi (1/2/3/4/NORMAL ICE) [17.02.2010 21:40]"),
    "four_fields": session(single("30/WINTER/DAY/NORMAL")),
    "six_fields": session(single("30/WINTER/DAY/NORMAL/NORMAL ICE/x")),
    "empty_field_slashes": session(single("30//WINTER/DAY///NORMAL/NORMAL ICE/"), "Competition aborted (3 min)"),
    "blank_field": session(single("30/ /WINTER/DAY/NORMAL ICE")),
    "minutes_text": session(single("abc/WINTER/DAY/NORMAL/NORMAL ICE"), "Competition aborted (7 min)"),
    "minutes_lead_digits": session(single(" 45min /WINTER/DAY/NORMAL/NORMAL ICE"), FIN, "1. A 10 g",
                                   "A:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "minutes_huge": session(single("99999999999/WINTER/DAY/NORMAL/NORMAL ICE"), FIN, "1. A 10 g",
                            "A:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "minutes_negative": session(single("-20/WINTER/DAY/NORMAL/NORMAL ICE"), FIN, "1. A 10 g",
                                "A:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "practice": session(practice(), "Practice ended (93 min)", FIN, "*1. Me 10 g", "Omat kalat:",
                        sp("ahven", 1, 10, 10), "Isoin kala:", "Me ahven 10 g"),
    "practice_bad_ctype_ignored": session(practice("x/WINTER/MORNING/NONSENSE/NORMAL ICE"),
                                          "Practice ended (5 min)", FIN),
    # Players and catalogs.
    "clan_tag_dropped": session(*FULL, lan(ts="17.02.2010 22:00"), FIN, "1. Pekka [SE] 10 g", "Pekka:",
                                sp("ahven"), "Isoin kala:", "Pekka ahven 100 g"),
    "lake_case": session(lan(lake="Iso Järvi"), "Competition aborted (1 min)",
                         lan(lake="ISO JÄRVI"), "Competition aborted (2 min)"),
    "species_case": session(lan(), FIN, "1. A 10 g", "2. B 5 g", "A:", sp("Ahven"), "B:", sp("AHVEN"),
                            "Isoin kala:", "A ahven 100 g"),
    "country_case": session(lan(), FIN, "1. A [fi] 10 g", "2. B [FI] 5 g", "A:", sp("ahven"),
                            "Isoin kala:", "A ahven 100 g"),
    "country_first_kept": session(*FULL, lan(ts="17.02.2010 22:00"), FIN, "1. Pekka [SE] 10 g", "Pekka:",
                                  sp("ahven"), "Isoin kala:", "Pekka ahven 100 g"),
    "country_from_header": session(lan(), FIN, "1. A 10 g", "A [fi]:", sp("ahven"),
                                   lan(ts="17.02.2010 21:50"), lan(ts="17.02.2010 22:00"), FIN, "1. B [FI] 10 g", "B:", sp("ahven"),
                                   "Isoin kala:", "B ahven 100 g"),
    "name_case": session(lan(), FIN, "1. pekka 10 g", "pekka:", sp("ahven"), "Isoin kala:", "x y 1 g", lan(ts="17.02.2010 22:00"), FIN,
                         "1. PEKKA 10 g", "Pekka:", sp("ahven"), "Isoin kala:", "PEKKA ahven 100 g"),
    "two_local": session(lan(), FIN, "*1. A 10 g", "*2. B 5 g", "Omat kalat:", sp("ahven")),
    "second_line_same_player": session(lan(), FIN, "1. A 10 g", "2. B 5 g", "3. a 99 g (disq)", "A:",
                                       sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "second_line_takes_local": session(lan(), FIN, "1. A 10 g", "*2. A 5 g", "Omat kalat:", sp("ahven"),
                                       "Isoin kala:", "A ahven 100 g"),
    "second_line_local_elsewhere": session(lan(), FIN, "*1. A 10 g", "2. B 5 g", "*3. B 5 g",
                                           "Omat kalat:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "same_local_twice": session(lan(), FIN, "*1. A 10 g", "*2. A 5 g", "Omat kalat:", sp("ahven"),
                                "Isoin kala:", "A ahven 100 g"),
    # Reader.
    "unterminated": session(*FULL),
    "lone_cr": session(*FULL),
    "lone_lf": session(*FULL),
    "lf_then_crlf": None,
    "blank_lines": session("   ", "\t", *FULL),
    "high_bytes": session(lan(lake="Ähtäri\x81\x8d"), FIN, "1. Åke\xa0 10 g", "Åke\xa0:", sp("särki"),
                          "Isoin kala:", "ÅKE särki 100 g"),
    "zero_byte": None,
    "long_line": None,
    "long_line_64k": None,
    "crlf_split_at_buffer": None,
    # Grammar.
    "lan_server_lower": session("new  lan server competition started: Iso järvi. "
                                "(3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]",
                                "Competition aborted (5 min)"),
    "result_tags_local": session(lan(), FIN, "*1. [ABC]Pekka [FI] 1234 g", "2. [X] Y [] 12 g (disq)",
                                 "3. [] Z [SE] 11 g", "4. [ABC] 10 g", "5. [[a]] 9 g", "6. [a]]b [[c] 8 g",
                                 "7. <-Arrow 7 g", "8. Agent007 6 g", "9. Pekka 12345678901 g",
                                 "10. [][FI] 5 g", "11. [AB][FI] 5 g", "12. []Q 5 g", "13. R [] 5 g",
                                 "14. [ ]S[ ] 5 g", "15. <- [T]<-U 5 g", "16. [V 5 g", "17. W] 5 g",
                                 "Omat kalat:", sp("ahven")),
    "timestamp_seconds": session(lan(ts="12.03.2011 20:14:05")),
    "session_ts_bad": ["---------- NEW GAME STARTS (v1.0) [17.02.2010  21:31] ----------"],
    "exit_ts_bad": [START, "GAME EXIT. Play time: 5 min. Total competitions: 0 [17.02.1899 21:31]"],
    "ts_rollover": session(lan(ts="31.02.2011 23:59"), "Competition aborted (5 min)"),
    "ts_month13": session(lan(ts="01.13.2011 10:00")),
    "ts_day0": session(lan(ts="0.1.2011 10:00")),
    "ts_day32": session(lan(ts="32.1.2011 10:00")),
    "ts_hour24": session(lan(ts="1.1.2011 24:00")),
    "ts_minute60": session(lan(ts="1.1.2011 10:60")),
    "ts_year1899": session(lan(ts="1.1.1899 10:00")),
    "ts_year1900": session(lan(ts="1.1.1900 10:00"), "Competition aborted (5 min)"),
    "gamedate_rollover_feb": session(lan(data="30.2. 16:29/60/EASY/NORMAL/NORMAL ICE"), "Competition aborted (5 min)"),
    "gamedate_rollover_aug": session(lan(data="31.8. 16:30/60/EASY/NORMAL/NORMAL ICE"), "Competition aborted (5 min)"),
    "gamedate_bad": session(lan(data="4.10 16:25:00/60/EASY/NORMAL/NORMAL ICE")),
    "gamedate_month0": session(lan(data="4.0. 16:25/60/EASY/NORMAL/NORMAL ICE")),
    "gamedate_hour25": session(lan(data="4.1. 25:25/60/EASY/NORMAL/NORMAL ICE")),
    "gamedate_hours": session(*[x for h in ["16:29", "16:30", "18:29", "19:00", "07:59", "08:00", "12:00", "15:59"]
                                for x in (lan(data=f"1.5. {h}/60/EASY/NORMAL/NORMAL ICE"),
                                          "Competition aborted (1 min)")]),
    "join_address": session(lan(), join(), join(verb="left"), join(verb="LEFT", ip=None),
                            join(name="[X] Iso Pekka", verb="Joined"), "-> Q joined the game. [1]",
                            "<--  joined the game [1]", "Competition aborted (1 min)"),
    "join_without_competition": [START, join(), lan(), "Competition aborted (1 min)", EXIT],
    # Sessions and competitions.
    "running_at_end": session(lan(), join(), end=False),
    "running_after_results": session(*FULL[:3], end=False),
    "join_before_abort": session(lan(), join(), "Competition aborted (4 min)"),
    "abort_then_marker": session(lan(), "Competition aborted (4 min)",
                                 "New teamplay started [Kisa] [17.02.2010 21:40:00]", join(),
                                 lan(ts="17.02.2010 22:00"), "Competition aborted (1 min)"),
    "markers": session("New teamplay started [ Kisa ] [17.02.2010 21:40:00]", *FULL,
                       "Teamplay ended [Kisa] [17.02.2010 23:00:00]", single(), "Competition aborted (1 min)"),
    "marker_lookahead": session(lan(), "New teamplay started [K] [17.02.2010 21:40:00]",
                                "Teamplay ended [K] [17.02.2010 21:41:00]", "Competition aborted (1 min)"),
    "marker_lookahead_twice": session(lan(), "New teamplay started [K] [17.02.2010 21:40:00]",
                                      "New teamplay started [L] [17.02.2010 21:40:00]", "Competition aborted (1 min)"),
    "marker_name_brackets": session("New teamplay started [a] [b] [17.02.2010 21:40:00]", lan(),
                                    "Competition aborted (1 min)"),
    "marker_end_of_log": session(lan(), "New teamplay started [K] [17.02.2010 21:40:00]", end=False),
    # A marker that waited for the game's line end, between "Isoin kala:" and its line.
    "marker_after_isoin_kala": session(*FULL[:-1], "", "New teamplay started [K] [17.02.2010 21:40:00]", "",
                                       FULL[-1], lan(ts="17.02.2010 22:00"), "Competition aborted (1 min)"),
    "end_marker_after_isoin_kala": session("New teamplay started [K] [17.02.2010 21:30:00]", *FULL[:-1],
                                           "Teamplay ended [K] [17.02.2010 22:00:00]", FULL[-1]),
    "cup_accelerated": session(cup(), "Competition accelerated... (42 min)", FIN, "1. A 10 g", "A:",
                               sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "lan_accelerated": session(lan(), "Competition accelerated. (42 min)", FIN, "1. A 10 g"),
    "lenient_results_after_practice": session(practice(), "Practice ended (9 min)", FIN, "1. A 10 g",
                                              "A:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "state1_result_line": session(*FULL, "1. A 10 g"),
    "two_session_starts": [START, START, *FULL, EXIT],
    "session_start_keeps_competition": [START, lan(), START, join(),
                                        "New teamplay started [K] [17.02.2010 21:40:00]", lan(),
                                        "Competition aborted (1 min)", EXIT],
    "exit_without_session": [EXIT],
    "exit_twice": session(*FULL) + [EXIT],
    "competition_without_session": [lan(), "Competition aborted (1 min)", START, EXIT],
    "state2_other_line": session(practice(), FIN),
    "state5_other_line": session(lan(), "1. A 10 g"),
    "state7_other_line": session(lan(), FIN, "1. A 10 g", "ahven 10 g"),
    "state6_session_end": session(lan(), FIN, "2. A 10 g", "1. B 20 g"),
    "state8_competition_start": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven"), lan(ts="17.02.2010 22:00"),
                                        lan(ts="17.02.2010 22:10"), "Competition aborted (3 min)"),
    "state8_other_line": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven"), "random text",
                                 lan(ts="17.02.2010 22:10"), "Competition aborted (3 min)"),
    "isoin_kala_at_end": session(*FULL[:-1], end=False),
    "isoin_kala_no_player": session(*FULL[:-1], lan(ts="17.02.2010 22:10"), "Competition aborted (3 min)"),
    "isoin_kala_blank_then_player": session(*FULL[:-1], "", "Pekka kuha 300 g"),
    "isoin_kala_join_then_player": session(*FULL[:-1], join(), "Pekka kuha 300 g"),
    "isoin_kala_then_exit": session(*FULL[:-1]),
    "isoin_kala_spaced": session(*FULL[:-2], "Isoin kala :", "Pekka kuha 300 g"),
    "isoin_kala_two_blanks": session(*FULL[:-2], "Isoin  kala:", "Pekka kuha 300 g"),
    "isoin_kala_case": session(*FULL[:-2], "ISOIN KALA:", "pekka kuha 300 g"),
    "isoin_kala_in_state7": session(lan(), FIN, "1. A 10 g", "Isoin kala:", "A ahven 100 g"),
    "medium_cup_lines": session("MEDIUM CUP IS OPEN!", *FULL[:5], "hard cup is open!", *FULL[5:]),
    # Results.
    "sort_places": session(lan(), FIN, "2. B 10 g", "1. A 20 g", "1. C 30 g (disq)", "3. D 5 g", "2. E 1 g",
                           "B:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "sort_disq_names": session(lan(), FIN, "1. Bertta 10 g (disq)", "2. anna 20 g (DISQ)", "3. Ärrä 1 g (disq)",
                               "4. Öljy 1 g (disq)", "5. Zeta 1 g (disq)", "6. Åke 1 g",
                               "Bertta:", sp("ahven"), "Isoin kala:", "anna ahven 100 g"),
    "sort_equal_places": session(lan(), FIN, "1. C 10 g", "1. A 20 g", "1. B 30 g", "0. Z 1 g",
                                 "A:", sp("ahven"), "Isoin kala:", "A ahven 100 g"),
    "header_arrow_and_tag": session(lan(), FIN, "1. [ABC]Pekka [FI] 10 g", "2. Matti 5 g", "<-Pekka:", sp("ahven"),
                                    "[XYZ]Matti [SE]:", sp("ahven"), "Isoin kala:", "<-[ABC]Pekka kuha 300 g"),
    "omat_kalat_without_local": session(lan(), FIN, "1. A 10 g", "Omat kalat:", sp("ahven")),
    "player_not_found": session(lan(), FIN, "1. A 10 g", "Nobody:", sp("ahven")),
    "same_species_twice": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven"), sp("Ahven")),
    "same_species_two_players": session(lan(), FIN, "1. A 10 g", "2. B 5 g", "A:", sp("ahven"), "B:",
                                        sp("ahven"), "Isoin kala:", "Nobody ahven 100 g"),
    "biggest_item_tie": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven", 1, 5, 5), sp("kuha", 1, 5, 5),
                                sp("hauki", 1, 9, 9), "Isoin kala:", "A hauki 9 g"),
    "species_spaced_names": session(lan(), FIN, "1. A 10 g", "A:", sp("kirjo lohi"), sp("iso-kala.x"),
                                    sp("ö_ä"), "Isoin kala:", "A kirjo lohi 100 g"),
    "species_without_header": session(lan(), FIN, "1. A 10 g", sp("ahven"), "A:", sp("kuha"),
                                      "Isoin kala:", "A ahven 100 g"),
    "lenient_out_of_order": session("1. A 10 g", "A:", sp("ahven"), "Isoin kala:", "A ahven 1 g", lan(),
                                    "1. A 10 g", "A:", sp("ahven"), "Competition aborted (2 min)",
                                    "Competition accelerated. (3 min)", "Practice ended (4 min)",
                                    FIN, "Omat kalat:", sp("kuha"), "Isoin kala:", "X y 1 g", "Isoin kala:",
                                    single(), FIN, "*1. Me 5 g", "Omat kalat:", sp("kuha"), START, EXIT, EXIT),
    "lenient_accelerated_then_results": session(lan(), "Competition accelerated. (3 min)", FIN, "1. A 10 g"),
    "lenient_results_then_session": [START, lan(), FIN, "2. A 10 g", "1. B 5 g", START, lan(), FIN, EXIT],
    "lenient_competition_replaced": session(lan(), FIN, "1. A 10 g", lan(ts="17.02.2010 22:00"), FIN,
                                            "1. B 10 g", "Isoin kala:", "B ahven 100 g"),
    "isoin_kala_result_line_next": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven"), "Isoin kala:",
                                           "1. A 10 g"),
    "biggest_line_unknown_player": session(*FULL[:-1], "Nobody kuha 300 g"),
    "biggest_line_tagged": session(*FULL[:-1], "[ABC]Pekka [FI] kuha 300 g"),
    "nbsp_and_controls": session(lan(), FIN, "1.\xa0A\xa010 g", "2. B\x1f 5 g", "B\x1f:", sp("ahven"),
                                 "Isoin kala:", "B\x1f ahven 100 g"),
    "inner_lf": None,
    "inner_lf_result": None,
    "zero_byte_lone_lf": None,
    "mixed_eol_buffer": None,
    "mixed_eol_buffer_long": None,
    "superscript_species": session(lan(), FIN, "1. A 10 g", "A:", sp("ahven_1"), sp("ªµº"), sp("ŠžŒœŸÿß"),
                                   "Isoin kala:", "A ªµº 100 g"),
    "wide_numbers": session(lan(), FIN, "1. A 4294967297 g", "A:", "ahven Lukumäärä: 99999 Yhteispaino: 9999999999 "
                            "(Suurin: 2147483648 g)", "Isoin kala:", "A ahven 100 g",
                            "GAME EXIT. Play time: 4294967295 min. Total competitions: 1 [17.02.2010 23:11]",
                            end=False),
    "exit_big_play_time": [START, "GAME EXIT. Play time: 3000000000 min. Total competitions: 1 [17.02.2010 23:11]"],
}


def to_bytes(text):
    """Windows-1252; the five bytes it leaves unassigned are written as themselves."""
    out = bytearray()
    for c in text:
        try:
            out += c.encode("cp1252")
        except UnicodeEncodeError:
            out.append(ord(c))
    return bytes(out)


def encode(lines, eol="\r\n", terminated=True):
    return to_bytes(eol.join(lines) + (eol if terminated and lines else ""))


def raw_cases():
    """Cases whose bytes cannot be written as plain lines."""
    crlf = "\r\n"
    out = {}
    out["unterminated"] = encode(CASES["unterminated"], terminated=False)
    out["lone_cr"] = encode(CASES["lone_cr"], eol="\r")
    out["lone_lf"] = encode(CASES["lone_lf"], eol="\n")
    # A line ended by a lone LF before CR LF lines: the LF stays inside the text.
    out["lf_then_crlf"] = (encode([START, lan()]) + b"Competition aborted (3 min)\n"
                           + b"\xe4 joined" + b"\r\n" + encode([EXIT]))
# LF inside lines (each followed by a CR LF line end later in the buffer).
    out["inner_lf"] = (encode([START, lan(), FIN, "1. A 10 g"]) + b"A\n:\r\n"
                       + b"<--\nPekka joined\nthe game [1]\r\n"
                       + encode([sp("ahven"), "Isoin kala:"]) + b"A\nahven\n100 g\r\n" + encode([EXIT]))
    out["inner_lf_result"] = (encode([START, lan(), FIN]) + b"1. A 10 g\n2. B 5 g\r\n"
                              + encode(["A 10 g\n2. B:", sp("ahven"), EXIT]))
    # A zero byte cuts the text of its line; the line still ends at its CR LF.
    out["zero_byte"] = (encode([START, lan(), FIN]) + b"1. A 10 g\x00junk\r\n2. C 5 g\x00\r\n"
                        + b"A:\x00\r\n" + encode([sp("ahven"), "Isoin kala:", "A ahven 100 g", EXIT]))
    out["zero_byte_lone_lf"] = (encode([START, lan(), FIN]) + b"1. A 10 g\x00\n2. C 5 g\n"
                                + b"A:\n" + b"\x00\x00\n" + sp("ahven").encode("cp1252") + b"\n")
    # Long lines around the 64 KiB limit: one that is kept and one that is dropped.
    for name, n in (("long_line_64k", 65536), ("long_line", 65537)):
        pad = "1. " + "A" * (n - len("1. ") - len(" 10 g")) + " 10 g"
        assert len(pad) == n
        out[name] = encode([START, lan(), FIN, pad, "2. B 5 g", "B:", sp("ahven"), "Isoin kala:",
                            "B ahven 100 g", EXIT])
    # A CR LF split across the first 102400-byte read: the LF starts the next read.
    head = encode([START, lan(), FIN])
    filler = []
    size = len(head)
    i = 0
    while size < 102400 - 200:
        line = f"{i % 999 + 1}. P{i:05d} {1000 - i % 900} g"
        filler.append(line)
        size += len(line) + 2
        i += 1
    body = head + encode(filler)
    rest = 102400 - len(body) - 1
    last = "1. Q" + "x" * (rest - len("1. Q") - len(" 5 g")) + " 5 g"
    body += last.encode("cp1252") + crlf.encode()
    assert body[102399:102401] == b"\r\n"
    out["crlf_split_at_buffer"] = body + encode(["P00000:", sp("ahven"), "Isoin kala:", "P00000 ahven 100 g",
                                                 EXIT])
    # Lone-LF lines past the first read, then CR LF lines: the line that straddles the
    # read boundary runs up to the first CR of the next read and keeps its LFs.
    for name, lf_bytes in (("mixed_eol_buffer", 150000), ("mixed_eol_buffer_long", 190000)):
        head = encode([START, lan(), FIN], eol="\n")
        lines = []
        size = len(head)
        i = 0
        while size < lf_bytes:
            line = f"{i % 999 + 1}. M{i:05d} {1000 - i % 900} g"
            lines.append(line)
            size += len(line) + 1
            i += 1
        out[name] = head + encode(lines, eol="\n") + encode(
            ["3. Tail 7 g", "M00000:", sp("ahven"), "Isoin kala:", "M00000 ahven 100 g", EXIT])
    return out


# Variants of each line kind, each placed where that kind belongs in a small log.
VARIANTS = {
    "species": (lambda v: [START, lan(), FIN, "1. A 10 g", "A:", v, "Isoin kala:", "A ahven 1 g", EXIT], [
        "ahven Lukumäärä:3 Yhteispaino:10 (Suurin:5g)", "ahven Lukumäärä: 123456 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven  Lukumäärä:  1  Yhteispaino:  1  (Suurin:  1  g)", "AHVEN LUKUMÄÄRÄ: 1 YHTEISPAINO: 1 (SUURIN: 1 G)",
        "Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)", "a-b.c d Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)x", "ahven Lukumäärä: 1 Yhteispaino: 1(Suurin: 1 g)",
        "ahven Lukumäärä: 1Yhteispaino: 1 (Suurin: 1 g)", "ahven Lukumaara: 1 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven\tLukumäärä:\t1\tYhteispaino:\t1\t(Suurin:\t1\tg)", "ahven Lukumäärä: 00001 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven Lukumäärä: 1 Yhteispaino: 12345678901 (Suurin: 1 g)", "x:y Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven Lukumäärä: 1 Yhteispaino: 4294967295 (Suurin: 2147483648 g)", "_ Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)",
        "ahven Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g) g)", "- Lukumäärä: 1 Yhteispaino: 1 (Suurin: 1 g)",
    ]),
    "biggest": (lambda v: [START, lan(), FIN, "1. A 10 g", "2. [X]B C [FI] 5 g", "A:", sp("ahven"), "Isoin kala:",
                           v, EXIT], [
        "A kuha 10g", "A kuha 10 G", "A  kuha  10  g", "A k.u ha 10 g", "B C kuha 10 g", "[X]B C [FI] kuha 10 g",
        "A kuha-hauki 10 g", "A 10 g", "Agent007 kuha 10 g", "A kuha 10 g g", "<- A kuha 1 g", "<-B C x 1 g",
        "A\tkuha\t10\tg", "a KUHA 12345678901 g", "A kuha 10 gx", "A. kuha 10 g", "b c kuha 1 g", "A ä 1 g",
        "1. A 10 g", "A _ 1 g", "x A kuha 1 g",
    ]),
    "result": (lambda v: [START, lan(), FIN, v, "2. Zed 1 g", "Zed:", sp("ahven"), "Isoin kala:", "Zed ahven 1 g",
                          EXIT], [
        "1.A 10 g", "1 . A 10 g", "*1. A 10g", "1. A 10 g(disq)", "1. A 10 g (DISQ)", "1. A10 g", "1. 10 g",
        "1000. A 1 g", "**1. A 1 g", "1. A 10 g (disq) (disq)", "1. <-[AB] Pekka [FI] 10 g", "01. A 1 g",
        "999. A 1 g", "1. A 1 g (dis)", "1. A  B   1 g", "1. [AB]  [FI] 1 g", "1. A 1 gg", "1. A 1", "* 1. A 1 g",
        "1. A 1 g\t(disq)", "1. [ÄÖ]åke [fi] 1 g", "0. A 1 g", "1. Zed 2 g",
    ]),
    "header": (lambda v: [START, lan(), FIN, "1. [X]A B [FI] 10 g", "*2. Me 1 g", v, sp("ahven"), "Isoin kala:",
                          "Me ahven 1 g", EXIT], [
        "A B:", "[X]A B [FI]:", "<-A B:", "<- [Y] A B []:", "a b :", "A B::", ":", "OMAT KALAT:", "omat  kalat:",
        "<-Omat kalat:", "Omat kalat :", "[X]:", "A B [FI] [SE]:", "Me:", " me :", "<-<-Me:", "[Me]:", "Me[]:",
    ]),
    "timestamp": (lambda v: [f"---------- NEW GAME STARTS (v1.0) [{v}] ----------", EXIT], [
        "1.2.2010 4:5", "1.2.3 4:5", "01.02.2010 1:5", " 1.2.2010 10:05 ", "1.2.2010  10:05", "1.2.2010 10:05:",
        ".1.2.2010 10:05", "1.2.02010 10:05", "001.2.2010 10:05", "1,2,2010 10:05", "29.2.2012 23:59",
        "29.2.2011 00:00", "31.12.9999 23:59", "31.4.2010 12:00", "1.1.1900 00:00", "00.01.2010 10:00",
    ]),
    "game_date": (lambda v: [START, lan(data=f"{v}/60/EASY/NORMAL/NORMAL ICE"), "Competition aborted (1 min)", EXIT], [
        "4.10 16:25", "4.10.  16:25", "4.10.\t16:25", "4.10.16:25", "4.10..16:25", "04.10. 6:5", "4.10.\x0b16:25",
        "4.10. 16:25:00", "4.10.2010 16:25", "31.12. 23:59", "29.2. 12:00", "31.9. 18:30", "0.1. 10:00",
        "1.13. 10:00", "1.1. 24:00", "1.1. 10:60", "1.1 . 10:00",
    ]),
    "join": (lambda v: [START, lan(), v, "Competition aborted (1 min)", EXIT], [
        "<-- A joined the game [1]", "<-- A B C left the game (ip: 1.2.3.4). [1]",
        "<-- A joined the game (ip: 1.2.3.4) [1]", "<-- A joined the game(ip:1.2.3.4).[1]",
        "-- A joined the game [1]", "<- A joined the game [1]", "- A joined the game [1]", "--> A joined the game [1]",
        "<--> A joined the game [1]", "A joined the game [1]", "<-- A JOINED THE GAME [1]",
        "<-- A joined the game (ip: 1234.2.3.4). [1]", "<-- A joined the game. [1.2.3, 4:5]",
        "<-- A joined the game [x]", "<-- A joined the game []", "<-- joined joined the game [1]",
        "<-- A left the game joined the game [1]", "<-- A joined  the  game [1]",
    ]),
    "marker": (lambda v: [START, v, lan(), "Competition aborted (1 min)", EXIT], [
        "New teamplay started [] [1.1.2010 10:00:00]", "NEWTEAMPLAYSTARTED[x][1.1.2010 10:00:00]",
        "New teamplay started [x] [1.1.10 10:00:00]", "New teamplay started [x] [1.1.2010 10:00]",
        "New teamplay started [ a b ] [01.01.2010   1:2:3]", "Teamplay ended [] [1.1.2010 10:00:00]",
        "New teamplay started [x] [1.1.2010 10:00:00] junk",
    ]),
    "session_lines": (lambda v: [v, lan(), "Competition aborted (1 min)", EXIT], [
        "---------- NEW GAME STARTS (v) [1.1.2010 10:00] ----------",
        "--------- NEW GAME STARTS (v1) [1.1.2010 10:00] ----------",
        "----------NEW GAME STARTS (v1) [1.1.2010 10:00] ----------",
        "----------   new   game   starts   (V 2.0 beta ) [1.1.2010 10:00]-------------------",
        "---------- NEW GAME STARTS (v1)(v2) [1.1.2010 10:00] ----------",
        "---------- NEW GAME STARTS (v1) [1.1.2010 10:00] [1.1.2010 10:00] ----------",
    ]),
    "competition_lines": (lambda v: [START, v, "Competition aborted (1 min)", EXIT], [
        "NewCUPcompetition started:Lammi(1.1. 10:00/60/EASY/NORMAL/NORMAL ICE)[1.1.2010 10:00]",
        "New CUP competition started: Lammi.. (1.1. 10:00/60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New CUP competition started: Lammi (x) (1.1. 10:00/60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New CUP competition started: . (1.1. 10:00/60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New  single   player competition started: L (30/WINTER/DAY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New single  player competition started: L (30/WINTER/DAY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New CUP competition started: L (1.1. 10:00/+60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New CUP competition started: L (1.1. 10:00/ 60x/EASY/Five Biggest, Fish/slippery ice) [1.1.2010 10:00]",
        "New CUP competition started: L (1.1. 10:00/60/EASY/PRACTICE/NORMAL ICE) [1.1.2010 10:00]",
        "New competition started: L (1.1. 10:00/60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
        "New CUP competition started: L (/1.1. 10:00/60/EASY/NORMAL/NORMAL ICE/) [1.1.2010 10:00]",
        "New CUP competition started: L (1.1. 10:00/60/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00] x",
        "New PRACTICE competition started: L (/ / autumn / evening / / normal ice /) [1.1.2010 10:00]",
        "New CUP competition started: L (1.1. 10:00/2147483648/EASY/NORMAL/NORMAL ICE) [1.1.2010 10:00]",
    ]),
    "stop_lines": (lambda v: [START, cup(), v, FIN, EXIT], [
        "Competition accelerated (5 min)", "Competition accelerated...... (5 min)", "Competition accelerated.(5min)",
        "Competition aborted(5min)", "Competition  aborted (12345678901 min)", "Practice ended (5 min)",
        "Competition finished.Results:", "competition finished. results:", "Competition accelerated. (0 min)",
    ]),
}


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    raw = raw_cases()
    for name, lines in CASES.items():
        data = raw[name] if name in raw else encode(lines)
        with open(os.path.join(outdir, f"edge_{name}.log"), "wb") as f:
            f.write(data)
    for kind, (template, variants) in VARIANTS.items():
        for i, v in enumerate(variants):
            with open(os.path.join(outdir, f"grammar_{kind}_{i:02d}.log"), "wb") as f:
                f.write(encode(template(v)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
