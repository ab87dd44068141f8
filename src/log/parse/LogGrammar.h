#pragma once
// The lines of the game's log that we understand, each recognised by one case-insensitive
// regular expression matched against the whole (already trimmed) line.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/model/Enumerations.h"
#include "log/parse/LineFacts.h"
#include "log/parse/LineShortcuts.h"
#include "log/parse/WordRegexTraits.h"
#include "platform/LocalTime.h"

namespace norvalo {

enum class LinePattern {
    SessionStart,          // 1 version, 2 timestamp
    CompetitionStart,      // 1 game type, 2 lake, 3 start data, 4 timestamp
    PracticeEnd,           // 1 minutes
    CompetitionAborted,    // 1 minutes
    CompetitionAccelerated,// 1 minute of acceleration
    ResultsHeader,
    ResultLine,            // 1 local mark, 2 place, 3 player, 4 grams, 5 disqualification mark
    IndividualHeader,      // 1 player, "Omat kalat" or "Isoin kala"
    SpeciesLine,           // 1 species, 2 count, 3 total grams, 4 biggest grams
    BiggestFishLine,       // 1 player, 2 species, 3 grams
    SessionEnd,            // 1 play minutes, 2 competition count, 3 timestamp
    JoinOrLeave,           // 1 player, 2 "joined"/"left", 3 address part, 4 timestamp
    TeamPlayStartMarker,   // 1 team play name, 2 date-time
    TeamPlayEndMarker,     // 1 team play name, 2 date-time
    Count
};

// The start data of a competition, taken apart by game type.
struct StartData {
    std::int32_t minutes = 0;
    CompetitionType competitionType = CompetitionType::Unknown;
    Season season = Season::Unknown;
    TimeOfDay timeOfDay = TimeOfDay::Unknown;
    Difficulty difficulty = Difficulty::Unknown;
    IceType iceType = IceType::Unknown;
    DateTime gameDateTime;  // cup and network games
};

// A player text split into its leading clan tag, name and trailing country tag.
struct PlayerNameParts {
    std::wstring clanTag;
    std::wstring name;
    std::wstring countryTag;
};

class CLogGrammar {
public:
    CLogGrammar();

    // Whole-line match; on success the groups of this match are available through Group() as
    // long as `line` lives. A line too complex for the matcher counts as not matching.
    bool Match(LinePattern pattern, const std::wstring& line) {
        // Most questions about a line are answered "no" by the facts decided ahead: here, where
        // the parser's many asks per line cost no call.
        if (facts_ && shortcutsEnabled_ && &line == factsLine_ && line.data() == factsData_ && line.size() == factsSize_ &&
            (facts_->decided & ~facts_->matched & (1u << static_cast<unsigned>(pattern))))
            return false;
        return MatchAnyWay(pattern, line);
    }
    // The exact shortcuts for frequent lines are on by default; tests turn them off to compare.
    void SetShortcutsEnabled(bool enabled) { shortcutsEnabled_ = enabled; }

    // Works out every outcome the shortcuts decide for `line`, as Match would reach it. Needs no
    // grammar object, so that a reading thread can do it ahead of the parser.
    static void DecideAhead(std::wstring_view line, const CWordRegexTraits& traits, LineFacts& facts);
    // Lets Match answer from `facts` (decided ahead for `line`) while it is asked about this very
    // string, unchanged: `line` must keep its content until the next call (nullptr: no facts).
    void UseFacts(const std::wstring& line, const LineFacts* facts);
    // The captured group (1-based) of the last successful match, trimmed; empty when it did not take part.
    std::wstring Group(int index) const { return std::wstring(GroupView(index)); }
    // The same without a copy; valid while the matched line lives and until the next match.
    std::wstring_view GroupView(int index) const;
    bool GroupEmpty(int index) const { return GroupView(index).empty(); }

    // "dd.mm.yyyy hh:mm" -> local date-time; throws CLogException "Virheellinen aika".
    DateTime ParseTimestamp(std::wstring_view text);
    // Fields of the start data for the game type; throws CLogException with the field's message.
    StartData ParseStartData(GameType gameType, std::wstring_view text, int currentYear);

private:
    DateTime ParseGameDateTime(std::wstring_view text, int currentYear);
    bool MatchAnyWay(LinePattern pattern, const std::wstring& line);
    template <size_t N, typename MatchFn>
    bool ReadNumbers(const std::wstring& text, MatchFn shortcut, const CLogRegex& regex, std::array<int, N>& numbers);

    std::array<CLogRegex, static_cast<size_t>(LinePattern::Count)> patterns_;
    CLogRegex timestamp_;
    CLogRegex gameDateTime_;
    // What the shortcuts and the quick checks decide; Unsure leaves the decision to the expression.
    static Shortcut DecideWithoutExpression(LinePattern pattern, std::wstring_view line,
                                            const CWordRegexTraits& traits, GroupSpans& groups);
    static Shortcut DecideByShortcut(LinePattern pattern, std::wstring_view line, const CWordRegexTraits& traits,
                                     GroupSpans& groups);
    // The outcome `facts_` hold for `pattern` on `line`, Unsure when they hold none.
    Shortcut DecidedAhead(LinePattern pattern, const std::wstring& line, GroupSpans& groups) const;

    CWordRegexTraits traits_;
    bool shortcutsEnabled_ = true;
    const std::wstring* matchedLine_ = nullptr;
    // Facts decided ahead for the string `factsLine_` as it was when they were given.
    const LineFacts* facts_ = nullptr;
    const std::wstring* factsLine_ = nullptr;
    const wchar_t* factsData_ = nullptr;
    size_t factsSize_ = 0;
    // The groups of the last successful match, and a spare set the next match fills.
    std::array<GroupSpans, 2> groupSets_{};
    int current_ = 0;
    boost::match_results<std::wstring::const_iterator> match_;
    boost::match_results<std::wstring::const_iterator> partMatch_;
};

// Helpers for captured groups.
// A plain decimal scan as "%d" does it: optional sign, leading digits, 0 when there are none.
// Values beyond 32 bits wrap around.
std::int32_t ScanInt(std::wstring_view text);
std::uint32_t ScanUnsigned(std::wstring_view text);

// Removes a leading "<-" (the arrow of the game's player lists), with the blanks around it.
std::wstring_view StripArrow(std::wstring_view text);
// Splits "[clan] name [country]" as the game writes players.
PlayerNameParts SplitPlayerName(std::wstring_view text);
// The same into `parts`, whose strings keep their room: for the many lines of a run.
void SplitPlayerName(std::wstring_view text, PlayerNameParts& parts);
// The dotted address from the address part of a join line, "(ip: 10.0.0.5)".
std::wstring AddressFromGroup(std::wstring_view group);
// True for the lines "Medium cup is open!" and "Hard cup is open!".
bool IsCupAnnouncement(std::wstring_view line);
// True for the line "Isoin kala:" (the biggest-fish section).
bool IsBiggestFishHeader(std::wstring_view line);

}  // namespace norvalo
