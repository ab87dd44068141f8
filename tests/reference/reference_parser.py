#!/usr/bin/env python3
"""Independent reference implementation of the game log parser.

Reads a game log (Windows-1252 bytes) and prints the same JSON document as
`norvalo-cli parse [--safe] --json LOG` for a full run: strict state machine
by default, the lenient parser with --safe.  It is written from the log
format's rules alone and shares no code with the C++ parser, so that
comparing the two (see compare.sh) finds faults in either.

Usage: reference_parser.py [--safe] [--buffer-size N] LOG
"""

from __future__ import annotations

import datetime as _dt
import json
import os
import re
import sys

# ---------------------------------------------------------------------------
# Text helpers

WS = " \t\r\n\x0b\x0c"          # white space trimmed by the reader and the groups
S = "[ \\t\\r\\n\\x0b\\x0c]"     # \s of the line patterns
D = "[0-9]"                      # \d of the line patterns


def trim(s: str) -> str:
    return s.strip(WS)


def _case_table(fn):
    table = {}
    for b in range(256):
        c = bytes([b]).decode("cp1252", errors="ignore") or chr(b)
        m = fn(c)
        if len(m) == 1 and m != c:
            table[ord(c)] = m
    return table


# Case mapping of every character Windows-1252 can produce, one code unit to one.
_LOWER = _case_table(str.lower)
_UPPER = _case_table(str.upper)


def lower(s: str) -> str:
    return s.translate(_LOWER)


def upper(s: str) -> str:
    return s.translate(_UPPER)


def eq_nocase(a: str, b: str) -> bool:
    return lower(a) == lower(b)


def scan_int(s: str) -> int:
    """'%d': optional sign and leading digits, 0 when none; wraps to 32 bits signed."""
    i = 0
    n = len(s)
    while i < n and s[i] in WS:
        i += 1
    neg = False
    if i < n and s[i] in "+-":
        neg = s[i] == "-"
        i += 1
    j = i
    while j < n and "0" <= s[j] <= "9":
        j += 1
    if j == i:
        return 0
    v = int(s[i:j])
    if neg:
        v = -v
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


def scan_uint(s: str) -> int:
    """'%u' wrapped to 32 bits unsigned."""
    return scan_int(s) & 0xFFFFFFFF


def wrap32(v: int) -> int:
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


# cp1252 with the five unassigned bytes passed through as C1 controls.
_CP1252 = []
for _b in range(256):
    try:
        _CP1252.append(bytes([_b]).decode("cp1252"))
    except UnicodeDecodeError:
        _CP1252.append(chr(_b))
_CP1252_TABLE = "".join(_CP1252)


def decode1252(data: bytes) -> str:
    return "".join(_CP1252_TABLE[b] for b in data) if data else ""


# \w of the line patterns: the letters that Windows-1252 can produce (Finnish ones
# included), the digits 0-9 and the underscore.
W = "".join(re.escape(c) for c in sorted(set(_CP1252_TABLE)) if c.isalpha()) + "0-9_"


# ---------------------------------------------------------------------------
# Line patterns

_FLAGS = re.IGNORECASE | re.DOTALL
TS = r"\[([0-9\.,: ]+)\]"

P_SESSION_START = re.compile(
    rf"-{{10,}}+{S}+?NEW{S}+?GAME{S}+?STARTS{S}+?\(v(.*?)\){S}*?{TS}{S}*?-{{10,}}+", _FLAGS)
P_COMP_START = re.compile(
    rf"new{S}*?(.*?){S}*?competition{S}+?started:{S}*?(.+?)\.?{S}*?\((.+?)\){S}*?{TS}", _FLAGS)
P_PRACTICE_END = re.compile(rf"Practice{S}+?ended{S}*?\(({D}{{1,10}}){S}*?min\)", _FLAGS)
P_ABORTED = re.compile(rf"Competition{S}+?aborted{S}*?\(({D}{{1,10}}){S}*?min\)", _FLAGS)
P_ACCELERATED = re.compile(
    rf"Competition{S}+?accelerated\.{{1,5}}{S}*?\(({D}{{1,10}}){S}*?min\)", _FLAGS)
P_RESULTS_HEADER = re.compile(rf"Competition{S}+?finished\.{S}*?Results:", _FLAGS)
P_RESULT = re.compile(
    rf"{S}*?(\*?)({D}{{1,3}})\.{S}*(.+?){S}*?({D}{{1,10}}){S}*?g{S}*?(\(disq\))?", _FLAGS)
P_HEADER = re.compile(rf"{S}*(.+){S}*:", _FLAGS)
P_SPECIES = re.compile(
    rf"{S}*([\. {W}0-9-]+?){S}+?Lukumäärä:{S}*?({D}{{1,5}}){S}+?Yhteispaino:{S}*?({D}{{1,10}})"
    rf"{S}+?\(Suurin:{S}*?({D}{{1,10}}){S}*?g\)", _FLAGS)
P_BIGGEST = re.compile(rf"{S}*(.+){S}+([\. {W}]+?){S}+({D}{{1,10}}){S}*g", _FLAGS)
P_SESSION_END = re.compile(
    rf"GAME{S}+?EXIT\.{S}*?Play{S}+?time:{S}*?({D}{{1,10}}){S}*?min\.{S}*?Total{S}+?"
    rf"competitions:{S}*?({D}{{1,10}}){S}*?{TS}", _FLAGS)
P_JOIN = re.compile(
    rf"<?--?>?{S}+?(.*?){S}+?(joined|left){S}+?the{S}+?game"
    rf"({S}*?\(ip\:{S}*?{D}{{1,3}}\.{D}{{1,3}}\.{D}{{1,3}}\.{D}{{1,3}}\))?\.?{S}*?{TS}", _FLAGS)
_MARK_TIME = rf"\[({D}{{1,2}}\.{D}{{1,2}}\.{D}{{4}}{S}+?{D}{{1,2}}\:{D}{{1,2}}\:{D}{{1,2}})\]"
P_TP_START = re.compile(rf"New{S}*?teamplay{S}*?started{S}*?\[(.*?)\]{S}*?{_MARK_TIME}", _FLAGS)
P_TP_END = re.compile(rf"TeamPlay{S}*?ended{S}*?\[(.*?)\]{S}*?{_MARK_TIME}", _FLAGS)

P_TIMESTAMP = re.compile(rf"({D}{{1,2}})\.({D}{{1,2}})\.({D}{{1,4}}) ({D}{{1,2}}):({D}{{1,2}})", _FLAGS)
P_GAME_DATE = re.compile(rf"({D}{{1,2}})\.({D}{{1,2}})\.?{S}+?({D}{{1,2}}):({D}{{1,2}})", _FLAGS)


def match(pattern: re.Pattern, line: str):
    """Full match; returns the trimmed groups (empty text for a group that took no part)."""
    m = pattern.fullmatch(line)
    if m is None:
        return None
    return [trim(g) if g is not None else "" for g in m.groups()]


# ---------------------------------------------------------------------------
# Errors and enumerations


class LogError(Exception):
    def __init__(self, message: str):
        super().__init__(message)
        self.message = message


class Fatal(Exception):
    def __init__(self, message: str):
        super().__init__(message)
        self.message = message


def _enum(token: str, table: dict, error: str) -> int:
    key = upper(trim(token))
    if key in table:
        return table[key]
    raise LogError(error)


GAME_TYPES = {"PRACTICE": 0, "SINGLE PLAYER": 1, "CUP": 2, "LAN CLIENT": 3, "LAN SERVER": 4}
COMPETITION_TYPES = {name: i for i, name in enumerate([
    "NORMAL", "QUANTITY", "ALLSPECIES", "ALLSPECIESQUANTITY", "BIGGESTFISH", "MOSTSPECIES",
    "ONLYSILVERBREAM", "ONLYSILVERBREAMQUANTITY", "ONLYRUFFE", "ONLYRUFFEQUANTITY", "ONLYPERCH",
    "ONLYPERCHQUANTITY", "ONLYTROUT", "ONLYTROUTQUANTITY", "ONLYPIKE", "BIGGESTPIKE", "ONLYZANDER",
    "BIGGESTZANDER", "CARPFAMILYFISH", "CARPFAMILYFISHQUANTITY", "BIGGESTCARPFAMILYFISH",
    "THREEBIGGESTFISH", "FIVEBIGGESTFISH", "ONLYBURBOT", "ONLYBURBOTQUANTITY", "PRACTICE"])}
SEASONS = {"AUTUMN": 0, "WINTER": 1, "SPRING": 2}
TIMES_OF_DAY = {"MORNING": 0, "DAY": 1, "AFTERNOON": 1, "EVENING": 2, "NIGHT": 3}
DIFFICULTIES = {"EASY": 0, "MEDIUM": 1, "HARD": 2}
ICE_TYPES = {"NORMAL ICE": 0, "SLIPPERY ICE": 1}


def parse_game_type(t):
    return _enum(t, GAME_TYPES, "Tuntematon pelin tyyppi")


def parse_competition_type(t):
    t = "".join(c for c in t if c not in " \t,")
    return _enum(t, COMPETITION_TYPES, "Tuntematon kisatyyppi")


def parse_season(t):
    return _enum(t, SEASONS, "Tuntematon vuodenaika")


def parse_time_of_day(t):
    return _enum(t, TIMES_OF_DAY, "Tuntematon vuorokauden aika")


def parse_difficulty(t):
    return _enum(t, DIFFICULTIES, "Tuntematon vaikeustaso")


def parse_ice(t):
    return _enum(t, ICE_TYPES, "Tuntematon jään tyyppi")


def make_datetime(year, month, day, hour, minute, error):
    if year < 1900 or not 1 <= month <= 12 or not 1 <= day <= 31 or hour > 23 or minute > 59:
        raise LogError(error)
    # Days past the end of the month roll over into the next month.
    return _dt.datetime(year, month, 1, hour, minute) + _dt.timedelta(days=day - 1)


def parse_timestamp(text: str) -> _dt.datetime:
    g = match(P_TIMESTAMP, trim(text))
    if g is None:
        raise LogError("Virheellinen aika")
    day, month, year, hour, minute = (int(x) for x in g)
    return make_datetime(year, month, day, hour, minute, "Virheellinen aika")


GAME_DATE_ERROR = "Virheellinen päivämäärä/aika pelin tiedoissa"


def parse_game_date(text: str):
    g = match(P_GAME_DATE, text)
    if g is None:
        raise LogError(GAME_DATE_ERROR)
    day, month, hour, minute = (int(x) for x in g)
    year = _dt.datetime.now().year
    value = make_datetime(year, month, day, hour, minute, GAME_DATE_ERROR)
    # Season and time of day come from the resulting date-time (30.2. is in March).
    return value, value.month, value.hour, value.minute


def season_of_month(month: int) -> int:
    if 9 <= month <= 12:
        return 0
    if month in (1, 2):
        return 1
    return 2


def time_of_day_of(hour: int, minute: int) -> int:
    if 8 <= hour <= 11:
        return 0
    if 12 <= hour <= 15:
        return 1
    if 16 <= hour <= 18:
        return 2 if minute < 30 else 3
    return 3


# ---------------------------------------------------------------------------
# Player names


def strip_arrow(s: str) -> str:
    s = s.lstrip(WS)
    if s.startswith("<-"):
        s = s[2:].lstrip(WS)
    return s


def split_name(text: str):
    """Returns (name, clan tag, country tag)."""
    s = strip_arrow(text).rstrip(WS)
    clan = country = ""
    lead = trail = False
    if s.startswith("[") and len(s) > 1 and "]" in s:
        lead = True
        close = s.index("]")
        if close + 1 < len(s) and s[close + 1] == "]":
            close += 1
        clan = trim(s[1:close])
        s = trim(s[close + 1:])
    if s.endswith("]") and "[" in s:
        trail = True
        open_ = s.rindex("[")
        if open_ > 0 and s[open_ - 1] == "[":
            open_ -= 1
        country = trim(s[open_ + 1:-1])
        s = trim(s[:open_])
    # "[]" marks a tag that was written empty; a lone tag that became the name is not one.
    empty_clan = lead and clan == ""
    empty_country = trail and country == ""
    if s == "":
        if clan:
            s, clan = "[" + clan + "]", ""
        elif country:
            s, country = "[" + country + "]", ""
    if empty_clan:
        s = "[]" + s
    if empty_country:
        s = s + "[]"
    s = strip_arrow(s)
    return s, clan, country


# ---------------------------------------------------------------------------
# Records


class Country:
    def __init__(self, name):
        self.name = name


class Player:
    def __init__(self, name, clan, country):
        self.name = name
        self.clan = clan
        self.country = country


class Item:
    def __init__(self, fish, count, total, biggest, position):
        self.fish, self.count, self.total, self.biggest, self.position = fish, count, total, biggest, position


class Result:
    def __init__(self, player, clan, place, weight, local, disq, position):
        # The clan tag written on this line: the player's own follows the latest line.
        self.player, self.clan, self.place, self.weight = player, clan, place, weight
        self.local, self.disq, self.position = local, disq, position
        self.items: list[Item] = []
        self.item_keys: set[str] = set()


class Entry:
    def __init__(self, kind, name, address, position):
        self.kind, self.name, self.address, self.position = kind, name, address, position


class Competition:
    def __init__(self, game, lake, start, position):
        self.game = game
        self.lake = lake
        self.start = start
        self.position = position
        self.status = 0
        self.game_type = 5
        self.competition_type = 26
        self.season = 3
        self.time_of_day = 4
        self.ice = 2
        self.difficulty = 3
        self.game_date = None
        self.accelerated = 0
        self.minutes = 0
        self.in_results = False
        self.in_team_play = False
        self.team_play_name = ""
        self.biggest = None
        self.results: list[Result] = []
        self.result_map: dict[str, Result] = {}
        self.local = None
        self.entries: list[Entry] = []


class Game:
    def __init__(self, position, version, start):
        self.position, self.version, self.start = position, version, start
        self.status = 0
        self.end = None
        self.play_minutes = 0
        self.competitions: list[Competition] = []


# ---------------------------------------------------------------------------
# Reader


class Reader:
    """Buffered line reader: CR searched first in the unread buffer, LF only if none."""

    LONG_LINE = 65536

    def __init__(self, data: bytes, buffer_size: int = 102400):
        self.data = data
        self.size = len(data)
        self.file_offset = 0
        self.buffer_size = buffer_size
        self.buf = b""
        self.cur = 0
        self.position = 0
        self.line_number = 0
        self.pushed = None      # (text, bytes)

    def _read(self):
        if self.position >= self.size:
            return None
        start = self.position
        gathered = bytearray()
        while True:
            if self.cur >= len(self.buf):
                chunk = self.data[self.file_offset:self.file_offset + self.buffer_size]
                self.file_offset += len(chunk)
                if not chunk:
                    self.position = self.size
                    break
                self.buf, self.cur = chunk, 0
            i = self.buf.find(b"\r", self.cur)
            if i < 0:
                i = self.buf.find(b"\n", self.cur)
            if i < 0:
                gathered += self.buf[self.cur:]
                self.position += len(self.buf) - self.cur
                self.cur = len(self.buf)
                continue
            gathered += self.buf[self.cur:i]
            skip = 1
            if self.buf[i] == 13 and i + 1 < len(self.buf) and self.buf[i + 1] == 10:
                skip = 2
            self.position += i - self.cur + skip
            self.cur = i + skip
            break
        if len(gathered) > self.LONG_LINE:
            text = ""
        else:
            z = gathered.find(0)
            if z >= 0:
                del gathered[z:]
            text = trim(decode1252(bytes(gathered)))
        self.line_number += 1
        return text, self.position - start

    def read_line(self):
        if self.pushed is not None:
            text, n = self.pushed
            self.pushed = None
            self.position += n
            return text
        r = self._read()
        return None if r is None else r[0]

    def peek_line(self):
        if self.pushed is not None:
            return self.pushed[0]
        before = self.position
        r = self._read()
        if r is None:
            return None
        self.pushed = r
        self.position = before
        return r[0]


# ---------------------------------------------------------------------------
# Parser


class _EndOfLog(Exception):
    """The log ended during a competition start's look-ahead."""


class _HandleNext(Exception):
    """Carries a looked-ahead line that the state machine handles next."""

    def __init__(self, line):
        super().__init__(line)
        self.line = line


class Parser:
    def __init__(self, reader: Reader, lenient: bool):
        self.reader = reader
        self.lenient = lenient
        self.games: list[Game] = []
        self.players: dict[str, Player] = {}
        self.countries: dict[str, Country] = {}
        self.lakes: dict[str, str] = {}
        self.fishes: dict[str, str] = {}
        self.game = None
        self.comp = None
        self.result = None
        self.state = 0
        self.tp_active = False
        self.tp_marked = False
        self.tp_name = ""
        self.game_count = 0
        self.competition_count = 0
        self.total_minutes = 0

    # -- shared steps -------------------------------------------------------

    def next_line(self):
        while True:
            line = self.reader.read_line()
            if line is None:
                return None
            if line == "" or eq_nocase(line, "Medium cup is open!") or eq_nocase(line, "Hard cup is open!"):
                continue
            g = match(P_JOIN, line)
            if g is not None:
                if self.comp is not None:
                    joined = eq_nocase(g[1], "joined")
                    address = ""
                    if joined and g[2]:
                        a = g[2]
                        k = next((i for i, c in enumerate(a) if "0" <= c <= "9"), len(a))
                        address = a[k:][:-1]
                    self.comp.entries.append(Entry(0 if joined else 1, g[0], address,
                                                   self.reader.line_number))
                continue
            return line

    def country(self, tag):
        key = upper(tag)
        c = self.countries.get(key)
        if c is None:
            c = self.countries[key] = Country(tag)
        return c

    def session_start(self, g):
        if self.lenient and self.comp is not None and self.comp.status == 1:
            self.complete()
        game = Game(0 if self.lenient else self.reader.line_number, g[0], parse_timestamp(g[1]))
        self.games.append(game)
        self.game = game
        if self.lenient:
            self.comp = self.result = None
        self.game_count = wrap32(self.game_count + 1)
        if not self.lenient:
            self.state = 1

    def session_end(self, g):
        if self.game is None:
            if not self.lenient:
                raise Fatal("Pelisession lopetusmerkintä \"GAME EXIT\" löytyi ilman vastaavaa "
                            "pelisession aloitusmerkintää \"NEW GAME STARTS\"")
            return
        if self.lenient and self.comp is not None and self.comp.status == 1:
            self.complete()
        self.game.play_minutes = scan_uint(g[0])
        self.game.end = parse_timestamp(g[2])
        self.game.status = 1
        self.game = self.comp = self.result = None
        if not self.lenient:
            self.state = 0

    def tp_start(self, g):
        self.tp_active = self.tp_marked = True
        self.tp_name = g[0]
        c = self.comp
        if c is not None and not c.in_results and c.game_type in (3, 4):
            c.in_team_play = True
            c.team_play_name = self.tp_name

    def tp_end(self, g):
        self.tp_active = self.tp_marked = False
        self.tp_name = ""

    def competition_start(self, g):
        """Steps shared by both modes; returns the new competition."""
        if self.game is None:
            if not self.lenient:
                raise Fatal("Pelin aloitusmerkintä \"New competition started\" löytyi ilman "
                            "vastaavaa pelisession aloitusmerkintää")
            self.comp = self.result = None
            return None
        lake_key = lower(g[1])
        if lake_key not in self.lakes:
            self.lakes[lake_key] = g[1]
        comp = Competition(self.game, self.lakes[lake_key], parse_timestamp(g[3]),
                           0 if self.lenient else self.reader.line_number)
        self.comp = comp
        try:
            self.read_start_data(comp, g[0], g[2])
        except LogError as e:
            self.comp = None
            if self.lenient:
                raise Fatal("Virheelliset pelin aloitustiedot")
            raise Fatal("Virheelliset pelin aloitustiedot: " + e.message)
        self.game.competitions.append(comp)
        if comp.game_type in (3, 4) and not comp.in_results:
            comp.in_team_play = self.tp_active
            comp.team_play_name = self.tp_name
        self.competition_count = wrap32(self.competition_count + 1)
        self.result = None
        return comp

    @staticmethod
    def read_start_data(comp, type_token, data):
        comp.game_type = parse_game_type(type_token)
        fields = [trim(f) for f in data.split("/") if f != ""]
        if len(fields) != 5:
            raise LogError("Virheelliset pelin tiedot. Väärä kenttien lukumäärä")
        t = comp.game_type
        if t == 0:
            comp.season = parse_season(fields[1])
            comp.time_of_day = parse_time_of_day(fields[2])
            comp.competition_type = 0
            comp.ice = parse_ice(fields[4])
        elif t == 1:
            comp.minutes = scan_int(fields[0])
            comp.season = parse_season(fields[1])
            comp.time_of_day = parse_time_of_day(fields[2])
            comp.competition_type = parse_competition_type(fields[3])
            comp.ice = parse_ice(fields[4])
        else:
            value, month, hour, minute = parse_game_date(fields[0])
            comp.game_date = value
            comp.season = season_of_month(month)
            comp.time_of_day = time_of_day_of(hour, minute)
            comp.minutes = scan_int(fields[1])
            comp.difficulty = parse_difficulty(fields[2])
            comp.competition_type = parse_competition_type(fields[3])
            comp.ice = parse_ice(fields[4])

    def complete(self):
        self.total_minutes = wrap32(self.total_minutes + self.comp.minutes)
        self.comp = self.result = None

    def find_result(self, comp, group):
        r = comp.result_map.get(lower(strip_arrow(group)))
        if r is None:
            name, _clan, country = split_name(group)
            self.country(country)
            r = comp.result_map.get(lower(name))
        return r

    def sort_results(self, comp):
        ok = [r for r in comp.results if not r.disq]
        disq = [r for r in comp.results if r.disq]
        ok.sort(key=lambda r: r.place)
        disq.sort(key=lambda r: lower(r.player.name))
        comp.results = ok + disq
        for i, r in enumerate(comp.results, 1):
            r.place = i

    def result_line(self, g):
        comp = self.comp
        name, clan, country_tag = split_name(g[2])
        country = self.country(country_tag)
        place = scan_int(g[1])
        weight = scan_int(g[3])
        local = g[0] != ""
        disq = g[4] != ""
        key = lower(name)
        player = self.players.get(key)
        if player is None:
            player = self.players[key] = Player(name, clan, country)
        else:
            player.clan = clan
        r = comp.result_map.get(key)
        if r is None:
            if local and comp.local is not None:
                raise Fatal("Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa "
                            "(Oma pelaaja merkattu kahteen kertaan tuloslisassa?)")
            r = Result(player, clan, place, weight, local, disq, self.reader.line_number)
            comp.results.append(r)
            comp.result_map[key] = r
            if local:
                comp.local = r
        elif local and comp.local is None:
            comp.local = r
            r.local = True
        self.result = r

    def header_line(self, g):
        comp = self.comp
        if eq_nocase(g[0], "Omat kalat"):
            if comp.local is None:
                raise Fatal("Pelaajan henkilökohtaisten tulosten aloitusmerkintä löytyi ilman "
                            "vastaavaa pelaajan tulosmerkintää")
            self.result = comp.local
            return
        r = self.find_result(comp, g[0])
        if r is None:
            raise Fatal("Pelaajaa ei löytynyt" if self.lenient else "Pelaajaa ei löytynyt: " + g[0])
        self.result = r

    def species_line(self, g):
        key = lower(g[0])
        if key not in self.fishes:
            self.fishes[key] = g[0]
        r = self.result
        if key in r.item_keys:
            msg = "Kyseisen kalalajin tulokset esiintyvät jo pelaajan tuloksissa"
            raise Fatal(msg if self.lenient else msg + ": " + g[0])
        r.item_keys.add(key)
        r.items.append(Item(self.fishes[key], scan_int(g[1]), scan_int(g[2]), scan_int(g[3]),
                            self.reader.line_number))

    # -- runs ----------------------------------------------------------------

    def run(self):
        try:
            if self.lenient:
                self.run_lenient()
            else:
                self.run_strict()
        except (Fatal, LogError) as e:
            return e.message, self.reader.line_number
        return None

    def run_lenient(self):
        while True:
            line = self.next_line()
            if line is None:
                return
            self.lenient_line(line)

    def lenient_line(self, line):
        g = match(P_SESSION_END, line)
        if g is not None:
            return self.session_end(g)
        g = match(P_COMP_START, line)
        if g is not None:
            self.competition_start(g)
            return
        g = match(P_TP_START, line)
        if g is not None:
            return self.tp_start(g)
        g = match(P_TP_END, line)
        if g is not None:
            return self.tp_end(g)
        if P_RESULTS_HEADER.fullmatch(line):
            if self.comp is not None:
                self.comp.status = 1
                self.comp.in_results = True
                self.result = None
            return
        g = match(P_ABORTED, line)
        if g is not None:
            if self.comp is not None:
                self.comp.minutes = scan_int(g[0])
                self.comp = self.result = None
            return
        g = match(P_ACCELERATED, line)
        if g is not None:
            if self.comp is not None:
                self.comp.accelerated = scan_int(g[0])
                self.comp.status = 1
                self.comp.in_results = True
                self.comp = self.result = None
            return
        g = match(P_PRACTICE_END, line)
        if g is not None:
            if self.comp is not None:
                self.comp.minutes = scan_int(g[0])
                self.comp.status = 1
                self.comp.in_results = True
                self.comp = self.result = None
            return
        g = match(P_RESULT, line)
        if g is not None:
            if self.comp is not None and self.comp.status == 1:
                self.result_line(g)
            return
        g = match(P_HEADER, line)
        if g is not None and not eq_nocase(g[0], "Isoin kala"):
            if self.comp is not None and self.comp.status == 1:
                self.header_line(g)
            return
        g = match(P_SPECIES, line)
        if g is not None:
            if self.comp is not None and self.result is not None and self.comp.status == 1:
                self.species_line(g)
            return
        if eq_nocase(line, "Isoin kala:"):
            return self.lenient_biggest()
        g = match(P_SESSION_START, line)
        if g is not None:
            return self.session_start(g)

    def peek_past_markers(self):
        """The line after "Isoin kala:": empty lines and team play markers are passed over, a marker
        taking effect as anywhere else."""
        while True:
            nxt = self.reader.peek_line()
            if nxt is None:
                return None
            g = match(P_TP_START, nxt)
            if g is not None:
                self.tp_start(g)
            else:
                g = match(P_TP_END, nxt)
                if g is not None:
                    self.tp_end(g)
                elif nxt != "":
                    return nxt
            self.reader.read_line()

    def lenient_biggest(self):
        nxt = self.peek_past_markers()
        g = match(P_BIGGEST, nxt) if nxt is not None else None
        if g is not None:
            if self.comp is None:
                return
            r = self.find_result(self.comp, g[0])
            if r is not None:
                self.comp.biggest = r
            self.sort_results(self.comp)
            self.reader.read_line()
        if self.comp is not None:
            self.complete()
        self.comp = self.result = None

    def run_strict(self):
        again = False
        line = None
        while True:
            if not again:
                line = self.next_line()
                if line is None:
                    return
            try:
                again = self.strict_line(line)
            except _HandleNext as h:
                # The competition start's look-ahead line is handled in the new state.
                line = h.line
                again = True
            except _EndOfLog:
                return

    def strict_line(self, line):
        """Handles one line; True when the same line is to be handled again."""
        g = match(P_SESSION_END, line)
        if g is not None:
            self.session_end(g)
            return False
        g = match(P_SESSION_START, line)
        if g is not None:
            self.session_start(g)
            return False
        g = match(P_TP_START, line)
        if g is not None:
            self.tp_start(g)
            return False
        g = match(P_TP_END, line)
        if g is not None:
            self.tp_end(g)
            return False
        st = self.state
        if st == 1:
            g = match(P_COMP_START, line)
            if g is None:
                raise Fatal("Pelin aloitusmerkintä \"New competition started\" ei löytynyt")
            return self.strict_competition_start(g)
        if st == 2:
            g = match(P_PRACTICE_END, line)
            if g is None:
                raise Fatal("Harjoituspelin lopetusmerkintää \"Practice ended\" ei löytynyt")
            self.comp.minutes = scan_int(g[0])
            self.state = 5
            return False
        if st == 3:
            g = match(P_ABORTED, line)
            self.comp.minutes = scan_int(g[0])
            self.state = 1
            return False
        if st == 5:
            if not P_RESULTS_HEADER.fullmatch(line):
                raise Fatal("Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt")
            self.comp.status = 1
            self.comp.in_results = True
            self.state = 6
            return False
        if st == 6:
            g = match(P_RESULT, line)
            if g is not None:
                self.result_line(g)
                return False
            self.sort_results(self.comp)
            self.state = 7
            return True
        if st == 7:
            g = match(P_HEADER, line)
            if g is None:
                raise Fatal("Pelaajan henkilökohtaisten tulosten nimeä ei löytynyt")
            self.header_line(g)
            self.state = 8
            return False
        if st == 8:
            g = match(P_SPECIES, line)
            if g is not None:
                self.species_line(g)
                return False
            if eq_nocase(line, "Isoin kala:"):
                self.state = 9
                return False
            if P_HEADER.fullmatch(line):
                self.state = 7
                return True
            self.complete()
            self.state = 1
            return False
        if st == 9:
            g = match(P_BIGGEST, line)
            if g is not None:
                r = self.find_result(self.comp, g[0])
                if r is not None:
                    self.comp.biggest = r
            self.complete()
            self.state = 1
            return g is None
        return False    # state 0: ignored

    def strict_competition_start(self, g):
        comp = self.competition_start(g)
        if comp.game_type == 0:
            self.state = 2
            return False
        nxt = self.next_line()
        if nxt is None:
            raise _EndOfLog()
        t = match(P_TP_START, nxt)
        if t is not None:
            self.tp_start(t)
            nxt = self.next_line()
            if nxt is None:
                raise _EndOfLog()
        t = match(P_TP_END, nxt)
        if t is not None:
            self.tp_end(t)
            nxt = self.next_line()
            if nxt is None:
                raise _EndOfLog()
        if P_ABORTED.fullmatch(nxt):
            self.state = 3
            raise _HandleNext(nxt)
        if P_COMP_START.fullmatch(nxt):
            self.state = 1
            raise _HandleNext(nxt)
        self.state = 5
        if comp.game_type == 2:
            a = match(P_ACCELERATED, nxt)
            if a is not None:
                comp.accelerated = scan_int(a[0])
                return False
        raise _HandleNext(nxt)




# ---------------------------------------------------------------------------
# Output


def fmt_time(t):
    return None if t is None else t.strftime("%Y-%m-%dT%H:%M:%S")


def to_json(parser: Parser, error):
    if error is not None:
        text, line_number = error
        return {"ok": False, "errorText": text, "errorLineNumber": line_number,
                "stats": {"gameCount": 0, "competitionCount": 0, "totalMinutes": 0}, "games": []}
    games = []
    for g in parser.games:
        comps = []
        for c in g.competitions:
            results = []
            for r in c.results:
                results.append({
                    "position": r.position, "name": r.player.name, "clanTag": r.clan,
                    "country": r.player.country.name, "isLocal": r.local, "weight": r.weight,
                    "place": r.place, "disqualified": r.disq,
                    "items": [{"position": i.position, "fish": i.fish, "count": i.count,
                               "totalWeight": i.total, "biggest": i.biggest} for i in r.items]})
            comps.append({
                "position": c.position, "status": c.status, "gameType": c.game_type,
                "competitionType": c.competition_type, "season": c.season,
                "timeOfDay": c.time_of_day, "iceType": c.ice, "difficulty": c.difficulty,
                "lake": c.lake, "gameDateTime": fmt_time(c.game_date), "startTime": fmt_time(c.start),
                "acceleratedAtMinute": c.accelerated, "minutes": c.minutes,
                "inResults": c.in_results, "inTeamPlay": c.in_team_play,
                "teamPlayName": c.team_play_name,
                "biggestFish": None if c.biggest is None else c.biggest.player.name,
                "results": results,
                "entries": [{"position": e.position, "kind": e.kind, "name": e.name,
                             "address": e.address} for e in c.entries]})
        games.append({"position": g.position, "status": g.status, "version": g.version,
                      "startTime": fmt_time(g.start), "endTime": fmt_time(g.end),
                      "playMinutes": g.play_minutes, "competitions": comps})
    return {"ok": True, "errorText": "", "errorLineNumber": -1,
            "stats": {"gameCount": parser.game_count, "competitionCount": parser.competition_count,
                      "totalMinutes": parser.total_minutes},
            "games": games}


def parse_file(path: str, lenient: bool, buffer_size: int = 102400):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return {"ok": False, "errorText": os.strerror(e.errno) if e.errno else str(e),
                "errorLineNumber": 0,
                "stats": {"gameCount": 0, "competitionCount": 0, "totalMinutes": 0}, "games": []}
    parser = Parser(Reader(data, buffer_size), lenient)
    return to_json(parser, parser.run())


def main(argv):
    lenient = False
    buffer_size = 102400
    args = list(argv)
    path = None
    while args:
        a = args.pop(0)
        if a == "--safe":
            lenient = True
        elif a == "--json":
            pass
        elif a == "--buffer-size":
            buffer_size = int(args.pop(0))
        elif path is None:
            path = a
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if path is None:
        print(__doc__, file=sys.stderr)
        return 2
    doc = parse_file(path, lenient, buffer_size)
    sys.stdout.write(json.dumps(doc, ensure_ascii=False, separators=(",", ":")) + "\n")
    return 0 if doc["ok"] else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
