#pragma once
// Exact shortcuts for the frequent kinds of log line: species lines, result lines, individual-results
// headers and biggest-fish lines make up most of a log, and competition starts, results headers,
// join and leave lines and session starts and ends come with every game; the regular expression
// engine would spend most of a run on them. Each shortcut recognises the usual layout of its line, proves that the
// expression would match it, and gives the same groups the expression would give. For any line
// it is not sure of it answers "unsure", and the expression decides. A test compares both on
// many lines.
#include <array>
#include <cstddef>
#include <string_view>

namespace norvalo {

class CWordRegexTraits;

struct GroupSpan {
    size_t offset = 0;
    size_t length = 0;
    bool matched = false;
};
using GroupSpans = std::array<GroupSpan, 6>;  // [0] is the whole line

enum class Shortcut { Match, NoMatch, Unsure };

// "ahven Lukumäärä: 3 Yhteispaino: 512 (Suurin: 230 g)"
Shortcut MatchSpeciesLine(std::wstring_view line, const CWordRegexTraits& traits, GroupSpans& groups);
// "*1. [ABC]Pekka [FI] 1234 g (disq)"
Shortcut MatchResultLine(std::wstring_view line, GroupSpans& groups);
// "Pekka:"
Shortcut MatchIndividualHeader(std::wstring_view line, GroupSpans& groups);
// "[ABC]Pekka [FI] hauki 1516 g" (the line under "Isoin kala:")
Shortcut MatchBiggestFishLine(std::wstring_view line, const CWordRegexTraits& traits, GroupSpans& groups);

// "Competition finished. Results:"
Shortcut MatchResultsHeader(std::wstring_view line, GroupSpans& groups);
// "<-- [ABC]Pekka joined the game (ip: 10.0.0.5). [12.03.2011 20:14]", "<-- Pekka left the game. [...]"
Shortcut MatchJoinOrLeave(std::wstring_view line, GroupSpans& groups);
// "New LAN SERVER competition started: Iso järvi. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]"
Shortcut MatchCompetitionStart(std::wstring_view line, GroupSpans& groups);
// "---------- NEW GAME STARTS (v1.2) [12.03.2011 20:10] ----------"
Shortcut MatchSessionStart(std::wstring_view line, GroupSpans& groups);
// "GAME EXIT. Play time: 45 min. Total competitions: 1 [12.03.2011 20:55]"
Shortcut MatchSessionEnd(std::wstring_view line, GroupSpans& groups);

// The numbers of a timestamp "12.03.2011 20:14" (day, month, year, hour, minute) as
// (\d{1,2})\.(\d{1,2})\.(\d{1,4}) (\d{1,2}):(\d{1,2}) takes them, and of an in-game date
// "3.2. 20:15" (day, month, hour, minute) as (\d{1,2})\.(\d{1,2})\.?\s+?(\d{1,2}):(\d{1,2}).
// Digit runs and separators cannot stand for one another, so both read in one way or not at all.
Shortcut MatchTimestamp(std::wstring_view text, std::array<int, 5>& parts);
Shortcut MatchGameDateTime(std::wstring_view text, std::array<int, 4>& parts);

}  // namespace norvalo
