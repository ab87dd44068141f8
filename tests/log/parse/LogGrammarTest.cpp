// The line grammar: every pattern with lines that match and lines that do not, the cleaned
// groups, timestamps, the start data of each game type, and the splitting of player names.
// Runs under LANG=C: "\w" must still take Finnish letters and case-insensitive matching must
// still pair Ä with ä.
#include "log/parse/LogGrammar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "log/model/LogException.h"

namespace norvalo {
namespace {

using P = LinePattern;
using testing::ElementsAreArray;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F)
            out.push_back(static_cast<char>(c));
        else
            out += "\\u" + std::to_string(static_cast<int>(c));
    }
    return out;
}

// The message of the CLogException that `call` throws; empty when it throws none.
std::wstring ThrownMessage(const std::function<void()>& call) {
    // Only CLogException is caught, so any other exception escapes and fails the test. A call that
    // throws nothing and one whose message is empty both give an empty result.
    try {
        call();
    } catch (const CLogException& e) {
        return e.Message();
    }
    return {};
}

// --- patterns ---------------------------------------------------------------------------------

struct MatchCase {
    // Used as the test-name suffix, so every name must be a unique identifier.
    const char* name;
    LinePattern pattern;
    std::wstring line;
    bool matches;
    std::vector<std::wstring> groups;  // groups 1.. after trimming
};

// Shows the case name and the narrowed line when a parameterised case fails.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name << ": " << Narrow(c.line); }

class LinePatternTest : public testing::TestWithParam<MatchCase> {
protected:
    // Each test gets a new grammar, so no groups are left over from another case.
    CLogGrammar grammar_;
};

// Only groups 1 to groups.size() are compared. A case listing fewer groups than its pattern has
// leaves the rest unchecked, and a non-matching case checks only the result of Match.
TEST_P(LinePatternTest, WholeLineMatchAndGroups) {
    const auto& c = GetParam();
    ASSERT_EQ(grammar_.Match(c.pattern, c.line), c.matches);
    if (!c.matches) return;
    std::vector<std::wstring> groups;
    for (int i = 1; i <= static_cast<int>(c.groups.size()); ++i) groups.push_back(grammar_.Group(i));
    EXPECT_THAT(groups, ElementsAreArray(c.groups));
}

// Each pattern must match the whole line, so text before it ("xx Practice ended") or after it
// ("Results: 3") fails. The cases fix these limits: at least ten leading dashes for a session
// start, minutes and totals of at most ten digits, a place of at most three digits, a species
// count of at most five digits, three to five dots after "accelerated", and "g" as the only weight
// unit. For an eleven-digit weight, the match settles on a ten-digit weight and moves the first
// digit into the name.
const MatchCase kMatchCases[] = {
    {"SessionStart", P::SessionStart, L"---------- NEW GAME STARTS (v1.12) [12.03.2011 20:14] ----------", true,
     {L"1.12", L"12.03.2011 20:14"}},
    {"SessionStartLowerCaseLongDashes", P::SessionStart,
     L"------------  new game starts (v 2.0 beta) [1.1.2011 9:05]---------------", true, {L"2.0 beta", L"1.1.2011 9:05"}},
    {"SessionStartNineDashes", P::SessionStart, L"--------- NEW GAME STARTS (v1.12) [12.03.2011 20:14] ----------", false, {}},
    {"SessionStartLetterInTimestamp", P::SessionStart,
     L"---------- NEW GAME STARTS (v1.12) [12.03.2011 8:14 PM] ----------", false, {}},

    {"CompetitionStartLanServer", P::CompetitionStart,
     L"new  lan server competition started: Iso järvi. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]", true,
     {L"lan server", L"Iso järvi", L"3.2. 20:15/60/HARD/NORMAL/NORMAL ICE", L"12.03.2011 20:14"}},
    {"CompetitionStartSinglePlayer", P::CompetitionStart,
     L"New Single Player competition started: Ahvenlampi (45/WINTER/MORNING/Biggest Fish/NORMAL ICE) [12.03.2011 20:14]",
     true, {L"Single Player", L"Ahvenlampi", L"45/WINTER/MORNING/Biggest Fish/NORMAL ICE", L"12.03.2011 20:14"}},
    {"CompetitionStartDotInsideLakeName", P::CompetitionStart,
     L"NEW CUP COMPETITION STARTED: St. Olof. (1.1. 8:00/30/EASY/NORMAL/NORMAL ICE)[1.1.2011 8:00]", true,
     {L"CUP", L"St. Olof", L"1.1. 8:00/30/EASY/NORMAL/NORMAL ICE", L"1.1.2011 8:00"}},
    {"CompetitionStartWithoutTimestamp", P::CompetitionStart,
     L"New Practice competition started: Ahvenlampi (0/WINTER/MORNING/PRACTICE/NORMAL ICE)", false, {}},

    {"PracticeEnded", P::PracticeEnd, L"Practice ended (15 min)", true, {L"15"}},
    {"PracticeEndedTight", P::PracticeEnd, L"PRACTICE  ENDED(15MIN)", true, {L"15"}},
    {"PracticeEndedElevenDigits", P::PracticeEnd, L"Practice ended (12345678901 min)", false, {}},
    {"PracticeEndedMinutesWord", P::PracticeEnd, L"Practice ended (15 minutes)", false, {}},
    {"CompetitionAborted", P::CompetitionAborted, L"Competition aborted (7 min)", true, {L"7"}},
    {"CompetitionAcceleratedThreeDots", P::CompetitionAccelerated, L"Competition accelerated... (42 min)", true, {L"42"}},
    {"CompetitionAcceleratedFiveDots", P::CompetitionAccelerated, L"competition accelerated.....(42 min)", true, {L"42"}},
    {"CompetitionAcceleratedSixDots", P::CompetitionAccelerated, L"Competition accelerated...... (42 min)", false, {}},
    {"CompetitionAcceleratedNoDot", P::CompetitionAccelerated, L"Competition accelerated (42 min)", false, {}},

    {"ResultsHeader", P::ResultsHeader, L"Competition finished. Results:", true, {}},
    {"ResultsHeaderTight", P::ResultsHeader, L"COMPETITION FINISHED.RESULTS:", true, {}},
    {"ResultsHeaderWithoutDot", P::ResultsHeader, L"Competition finished Results:", false, {}},
    {"ResultsHeaderIsNotSearched", P::ResultsHeader, L"Competition finished. Results: 3", false, {}},

    {"ResultLineLocal", P::ResultLine, L"*1. [ABC] Pekka [FI] 1234 g", true,
     {L"*", L"1", L"[ABC] Pekka [FI]", L"1234", L""}},
    {"ResultLineDisqualified", P::ResultLine, L"*1. [ABC] Pekka [FI] 1234 g (disq)", true,
     {L"*", L"1", L"[ABC] Pekka [FI]", L"1234", L"(disq)"}},
    {"ResultLinePlain", P::ResultLine, L"12. Matti 0 g", true, {L"", L"12", L"Matti", L"0", L""}},
    {"ResultLineDigitsInName", P::ResultLine, L"3. Pekka2000 500g", true, {L"", L"3", L"Pekka2000", L"500", L""}},
    {"ResultLineUpperCaseFinnish", P::ResultLine, L"2.ÄÄLIÖ 10 G (DISQ)", true, {L"", L"2", L"ÄÄLIÖ", L"10", L"(DISQ)"}},
    {"ResultLineNameEndsInNumber", P::ResultLine, L"1. Pekka 2000 500 g", true, {L"", L"1", L"Pekka 2000", L"500", L""}},
    {"ResultLineWideGaps", P::ResultLine, L"1.  Pekka \t 1234  g  (disq)", true, {L"", L"1", L"Pekka", L"1234", L"(disq)"}},
    {"ResultLineNumericName", P::ResultLine, L"7. 12 5 g", true, {L"", L"7", L"12", L"5", L""}},
    {"ResultLineDisqMarkInName", P::ResultLine, L"4. Pekka (disq) 5 g", true, {L"", L"4", L"Pekka (disq)", L"5", L""}},
    {"ResultLineElevenDigitWeight", P::ResultLine, L"1. Pekka 12345678901 g", true, {L"", L"1", L"Pekka 1", L"2345678901", L""}},
    {"ResultLineWithoutDot", P::ResultLine, L"1 Pekka 1234 g", false, {}},
    {"ResultLineFourDigitPlace", P::ResultLine, L"1234. Pekka 5 g", false, {}},
    {"ResultLineKilograms", P::ResultLine, L"1. Pekka 1234 kg", false, {}},

    {"IndividualHeaderOwnFish", P::IndividualHeader, L"Omat kalat:", true, {L"Omat kalat"}},
    {"IndividualHeaderPlayer", P::IndividualHeader, L"<- [ABC] Pekka [FI]:", true, {L"<- [ABC] Pekka [FI]"}},
    {"IndividualHeaderBiggestFish", P::IndividualHeader, L"Isoin kala:", true, {L"Isoin kala"}},
    {"IndividualHeaderColonInside", P::IndividualHeader, L"Pekka: the best :", true, {L"Pekka: the best"}},
    {"IndividualHeaderOnlyColon", P::IndividualHeader, L":", false, {}},
    {"IndividualHeaderWithoutColon", P::IndividualHeader, L"Pekka", false, {}},

    {"Species", P::SpeciesLine, L"Ahven Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", true,
     {L"Ahven", L"3", L"450", L"200"}},
    {"SpeciesUpperCase", P::SpeciesLine, L"SÄRKI LUKUMÄÄRÄ: 12 YHTEISPAINO: 1200 (SUURIN: 300 G)", true,
     {L"SÄRKI", L"12", L"1200", L"300"}},
    {"SpeciesTight", P::SpeciesLine, L"Miekkasärki Lukumäärä:1 Yhteispaino:50 (Suurin:50g)", true,
     {L"Miekkasärki", L"1", L"50", L"50"}},
    {"SpeciesWithHyphenDotAndDigit", P::SpeciesLine, L"Kirjo-lohi 2. Lukumäärä: 1 Yhteispaino: 2000 (Suurin: 2000 g)",
     true, {L"Kirjo-lohi 2.", L"1", L"2000", L"2000"}},
    {"SpeciesLettersOfTheCodePage", P::SpeciesLine, L"Ÿšåœ Lukumäärä: 1 Yhteispaino: 5 (Suurin: 5 g)", true,
     {L"Ÿšåœ", L"1", L"5", L"5"}},
    {"SpeciesTabBeforeCount", P::SpeciesLine, L"Iso ahven\tLukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", true,
     {L"Iso ahven", L"3", L"450", L"200"}},
    {"SpeciesTabInName", P::SpeciesLine, L"Iso\tahven Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", false, {}},
    {"SpeciesUnderscoreInName", P::SpeciesLine, L"made_2 Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", true,
     {L"made_2", L"3", L"450", L"200"}},
    {"SpeciesEuroSignInName", P::SpeciesLine, L"\u20ACahven Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", false, {}},
    {"SpeciesElevenDigitTotal", P::SpeciesLine, L"Ahven Lukumäärä: 3 Yhteispaino: 12345678901 (Suurin: 200 g)", false, {}},
    {"SpeciesWithoutUmlauts", P::SpeciesLine, L"Ahven Lukumaara: 3 Yhteispaino: 450 (Suurin: 200 g)", false, {}},
    {"SpeciesWithColon", P::SpeciesLine, L"Ahven: Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g)", false, {}},
    {"SpeciesSixDigitCount", P::SpeciesLine, L"Ahven Lukumäärä: 123456 Yhteispaino: 450 (Suurin: 200 g)", false, {}},

    {"BiggestFish", P::BiggestFishLine, L"[ABC] Pekka [FI] Hauki 5400 g", true, {L"[ABC] Pekka [FI]", L"Hauki", L"5400"}},
    {"BiggestFishArrowFinnishSpecies", P::BiggestFishLine, L"<- Matti Särki 250g", true, {L"<- Matti", L"Särki", L"250"}},
    {"BiggestFishWithoutSpecies", P::BiggestFishLine, L"Pekka 5400 g", false, {}},

    {"SessionEnd", P::SessionEnd, L"GAME EXIT. Play time: 125 min. Total competitions: 3 [12.03.2011 22:20]", true,
     {L"125", L"3", L"12.03.2011 22:20"}},
    {"SessionEndWithoutTimestamp", P::SessionEnd, L"GAME EXIT. Play time: 125 min. Total competitions: 3", false, {}},

    {"Joined", P::JoinOrLeave, L"--> Pekka joined the game (ip: 10.0.0.5). [12.03.2011 20:14]", true,
     {L"Pekka", L"joined", L"(ip: 10.0.0.5)", L"12.03.2011 20:14"}},
    {"Left", P::JoinOrLeave, L"<-- Pekka left the game. [12.03.2011 20:15]", true,
     {L"Pekka", L"left", L"", L"12.03.2011 20:15"}},
    {"JoinedUpperCaseWithTags", P::JoinOrLeave, L"- [ABC] Matti Meikäläinen JOINED THE GAME [12.03.2011 20:14]", true,
     {L"[ABC] Matti Meikäläinen", L"JOINED", L"", L"12.03.2011 20:14"}},
    {"JoinedWithoutArrow", P::JoinOrLeave, L"Pekka joined the game [12.03.2011 20:14]", false, {}},
    {"JoinedWithoutTimestamp", P::JoinOrLeave, L"--> Pekka joined the game (ip: 10.0.0.5).", false, {}},

    {"TeamPlayStarted", P::TeamPlayStartMarker, L"New teamplay started [Kevätkisa 2011] [05.03.2011 20:14:00]", true,
     {L"Kevätkisa 2011", L"05.03.2011 20:14:00"}},
    {"TeamPlayStartedTight", P::TeamPlayStartMarker, L"NEWTEAMPLAYSTARTED[x][5.3.2011 8:1:2]", true, {L"x", L"5.3.2011 8:1:2"}},
    {"TeamPlayStartedTwoDigitYear", P::TeamPlayStartMarker, L"New teamplay started [x] [05.03.11 20:14:00]", false, {}},
    {"TeamPlayEnded", P::TeamPlayEndMarker, L"Teamplay ended [Kevätkisa] [05.03.2011 22:00:00]", true,
     {L"Kevätkisa", L"05.03.2011 22:00:00"}},
    {"TeamPlayEndedIsNotStarted", P::TeamPlayStartMarker, L"Teamplay ended [Kevätkisa] [05.03.2011 22:00:00]", false, {}},
    {"PracticeEndedIsNotSearched", P::PracticeEnd, L"xx Practice ended (15 min)", false, {}},
};

// Species names accept letters of the code page, digits, hyphens, dots, underscores and spaces. A
// tab, colon or euro sign inside the name fails, and a tab works only as the gap before the count.
// Groups are compared after trimming, so wide gaps around the name, weight or disqualification
// mark leave no blanks in them.
INSTANTIATE_TEST_SUITE_P(Lines, LinePatternTest, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// After a match, Group returns the cleaned text of that group. An index beyond the pattern's
// groups (99) gives an empty string. For a "left" line the optional address group 3 is empty, and
// AddressFromGroup passes that through as empty.
TEST(LogGrammarTest, GroupsOfTheLastMatch) {
    CLogGrammar grammar;
    const std::wstring line = L"--> Pekka joined the game (ip: 10.0.0.5). [12.03.2011 20:14]";
    ASSERT_TRUE(grammar.Match(P::JoinOrLeave, line));
    EXPECT_EQ(AddressFromGroup(grammar.Group(3)), L"10.0.0.5");
    EXPECT_EQ(grammar.Group(99), L"");
    EXPECT_FALSE(grammar.GroupEmpty(1));

    const std::wstring left = L"<-- Pekka left the game. [12.03.2011 20:15]";
    ASSERT_TRUE(grammar.Match(P::JoinOrLeave, left));
    EXPECT_TRUE(grammar.GroupEmpty(3));
    EXPECT_EQ(AddressFromGroup(grammar.Group(3)), L"");

    // A line that does not match leaves the groups of the last successful match.
    const std::wstring other = L"Competition finished. Results:";
    EXPECT_FALSE(grammar.Match(P::JoinOrLeave, other));
    EXPECT_EQ(grammar.Group(1), L"Pekka");
    EXPECT_EQ(grammar.Group(2), L"left");
}

TEST(LogGrammarTest, FailedMatchOfAFrequentLineKeepsTheLastGroups) {
    // Result, species and header lines have their own fast recognisers; a line they give up on
    // half way, and that the expression then rejects, must not disturb the last match either.
    CLogGrammar grammar;
    const std::wstring header = L"Omat kalat:";
    ASSERT_TRUE(grammar.Match(P::IndividualHeader, header));
    const std::wstring almostSpecies =
        L"Ahven Lukumäärä: 3 Yhteispaino: 450 (Suurin: 200 g) and a long tail that is no part of it)";
    // The species part is complete but is followed by a tail, so only whole-line matching rejects
    // it.
    EXPECT_FALSE(grammar.Match(P::SpeciesLine, almostSpecies));
    EXPECT_EQ(grammar.Group(1), L"Omat kalat");
    // The header pattern has one group, so groups 2 and 3 read empty after it. Checking them after
    // each failed attempt shows that the abandoned recogniser wrote no groups of its own.
    EXPECT_EQ(grammar.Group(2), L"");
    const std::wstring almostResult = L"*12. Pekka Peloton from a very long way away 1234 kg";
    // This line fails only at "kg", after a place, a name and a weight could already have been
    // read.
    EXPECT_FALSE(grammar.Match(P::ResultLine, almostResult));
    EXPECT_EQ(grammar.Group(1), L"Omat kalat");
    EXPECT_EQ(grammar.Group(3), L"");
    const std::wstring notAHeader = L"Pekka Peloton";
    EXPECT_FALSE(grammar.Match(P::IndividualHeader, notAHeader));
    EXPECT_EQ(grammar.Group(1), L"Omat kalat");
}

// Both the C locale and the C++ global locale are set to the classic one. Each check runs twice,
// with the fast recognisers on and off, so both routes must class these letters as word characters
// and pair upper with lower case. The previous C++ global locale is put back at the end.
TEST(LogGrammarTest, FinnishLettersMatchInTheClassicLocale) {
    std::setlocale(LC_ALL, "C");
    const std::locale previous = std::locale::global(std::locale::classic());
    for (const bool shortcuts : {true, false}) {
        SCOPED_TRACE(shortcuts ? "fast recognisers" : "expressions only");
        CLogGrammar grammar;
        grammar.SetShortcutsEnabled(shortcuts);
        const std::wstring species = L"ÅÄÖ-SÄRKI LUKUMÄÄRÄ: 1 YHTEISPAINO: 5 (SUURIN: 5 G)";
        ASSERT_TRUE(grammar.Match(P::SpeciesLine, species));
        EXPECT_EQ(grammar.Group(1), L"ÅÄÖ-SÄRKI");
        const std::wstring lower = L"šœž ÿ lukumäärä: 1 yhteispaino: 5 (suurin: 5 g)";
        ASSERT_TRUE(grammar.Match(P::SpeciesLine, lower));
        EXPECT_EQ(grammar.Group(1), L"šœž ÿ");
        const std::wstring result = L"*1. ÄÖ 5 G (DISQ)";
        ASSERT_TRUE(grammar.Match(P::ResultLine, result));
        EXPECT_EQ(grammar.Group(5), L"(DISQ)");
        const std::wstring biggest = L"Pekka Säyne 250 g";
        ASSERT_TRUE(grammar.Match(P::BiggestFishLine, biggest));
        EXPECT_EQ(grammar.Group(2), L"Säyne");
        const std::wstring marker = L"TEAMPLAY ENDED [ÅÄÖ] [05.03.2011 22:00:00]";
        ASSERT_TRUE(grammar.Match(P::TeamPlayEndMarker, marker));
        EXPECT_EQ(grammar.Group(1), L"ÅÄÖ");
    }
    std::locale::global(previous);
}

// The line holds 60000 spaces around one letter and ends in "h" rather than "g", so it cannot
// match. The expected outcome is false, with no exception escaping Match.
TEST(LogGrammarTest, OverComplexLineCountsAsNoMatch) {
    CLogGrammar grammar;
    const std::wstring line = L"1. " + std::wstring(30000, L' ') + L"x" + std::wstring(30000, L' ') + L"5 h";
    bool matched = true;
    EXPECT_NO_THROW(matched = grammar.Match(P::ResultLine, line));
    EXPECT_FALSE(matched);
}

// --- timestamps -------------------------------------------------------------------------------

TEST(LogGrammarTest, ValidTimestamps) {
    // Day, month and hour take one or two digits, and blanks around the text are trimmed. Days
    // past the month's end roll forward: day 31 of month 2 becomes day 3 of month 3 in a common
    // year and day 2 in a leap year. Year 1900 is the lowest accepted.
    CLogGrammar grammar;
    const std::pair<const wchar_t*, DateTime> cases[] = {
        {L"12.03.2011 20:14", {2011, 3, 12, 20, 14, 0}},
        {L"1.2.2011 3:04", {2011, 2, 1, 3, 4, 0}},
        {L"  12.03.2011 20:14\t", {2011, 3, 12, 20, 14, 0}},
        {L"31.02.2011 10:00", {2011, 3, 3, 10, 0, 0}},
        {L"31.02.2012 10:00", {2012, 3, 2, 10, 0, 0}},
        {L"29.02.2012 23:59", {2012, 2, 29, 23, 59, 0}},
        {L"01.01.1900 00:00", {1900, 1, 1, 0, 0, 0}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(grammar.ParseTimestamp(text), expected) << Narrow(text);
}

TEST(LogGrammarTest, InvalidTimestamps) {
    CLogGrammar grammar;
    // Every rejected form gives the same message: seconds, a doubled space, no time, dashes, a
    // three-digit day, a five- or two-digit year, a year before 1900, day 0 or 32, month 0 or 13,
    // hour 24, minute 60, or trailing text.
    for (const wchar_t* text : {L"12.03.2011 20:14:05", L"12.03.2011  20:14", L"12.03.2011", L"12-03-2011 20:14", L"",
                                L"123.03.2011 20:14", L"12.03.12011 20:14", L"12.03.11 20:14", L"12.03.1899 20:14",
                                L"00.03.2011 20:14", L"32.03.2011 20:14", L"12.00.2011 20:14", L"12.13.2011 20:14",
                                L"12.03.2011 24:00", L"12.03.2011 23:60", L"12.03.2011 20:14 PM"})
        EXPECT_EQ(ThrownMessage([&] { grammar.ParseTimestamp(text); }), L"Virheellinen aika") << Narrow(text);
}

// --- start data -------------------------------------------------------------------------------

struct StartDataCase {
    // One start-data string, the game type it is parsed as, and every field ParseStartData should
    // fill. gameDateTime stays default for types whose text carries no in-game date.
    const char* name;
    GameType gameType;
    std::wstring text;
    std::int32_t minutes;
    CompetitionType competitionType;
    Season season;
    TimeOfDay timeOfDay;
    Difficulty difficulty;
    IceType iceType;
    DateTime gameDateTime;
};

void PrintTo(const StartDataCase& c, std::ostream* os) { *os << c.name << ": " << Narrow(c.text); }

class StartDataTest : public testing::TestWithParam<StartDataCase> {};

// The third argument supplies the year for the in-game date, which the start text gives without
// one. 2011 here matches the expected gameDateTime values.
TEST_P(StartDataTest, FieldsByGameType) {
    const auto& c = GetParam();
    CLogGrammar grammar;
    const StartData data = grammar.ParseStartData(c.gameType, c.text, 2011);
    EXPECT_EQ(data.minutes, c.minutes);
    EXPECT_EQ(data.competitionType, c.competitionType);
    EXPECT_EQ(data.season, c.season);
    EXPECT_EQ(data.timeOfDay, c.timeOfDay);
    EXPECT_EQ(data.difficulty, c.difficulty);
    EXPECT_EQ(data.iceType, c.iceType);
    EXPECT_EQ(data.gameDateTime, c.gameDateTime) << data.gameDateTime.ToIso();
}

using CT = CompetitionType;
// Practice ignores fields one and four, so its minutes stay 0 and its type Normal, and non-cup
// types leave the difficulty Unknown. Empty fields and blanks around fields are dropped, AFTERNOON
// reads as Day, and minutes take only leading digits (60min gives 60, long gives 0). Cup and LAN
// types begin with an in-game day, month and clock that set the season and time of day: day 3 of
// month 2 at 20:15 gives Winter and Night, and day 31 of month 2 rolls into month 3 and Spring.
const StartDataCase kStartDataCases[] = {
    {"Practice", GameType::Practice, L"0/AUTUMN/MORNING/PRACTICE/NORMAL ICE", 0, CT::Normal, Season::Autumn,
     TimeOfDay::Morning, Difficulty::Unknown, IceType::Normal, {}},
    {"PracticeIgnoresFieldsOneAndFour", GameType::Practice, L"anything/spring/evening/no such type/slippery ice", 0,
     CT::Normal, Season::Spring, TimeOfDay::Evening, Difficulty::Unknown, IceType::Slippery, {}},
    {"SinglePlayer", GameType::SinglePlayer, L"45/WINTER/AFTERNOON/Biggest Fish/NORMAL ICE", 45, CT::BiggestFish,
     Season::Winter, TimeOfDay::Day, Difficulty::Unknown, IceType::Normal, {}},
    {"SinglePlayerEmptyField", GameType::SinglePlayer, L"30//AUTUMN/NIGHT/QUANTITY/SLIPPERY ICE", 30, CT::Quantity,
     Season::Autumn, TimeOfDay::Night, Difficulty::Unknown, IceType::Slippery, {}},
    {"SinglePlayerOuterSlashesAndBlanks", GameType::SinglePlayer, L"/ 30 / Autumn /day/ONLYPIKE/ NORMAL ICE /", 30,
     CT::OnlyPike, Season::Autumn, TimeOfDay::Day, Difficulty::Unknown, IceType::Normal, {}},
    {"SinglePlayerMinutesWithUnit", GameType::SinglePlayer, L"60min/SPRING/EVENING/NORMAL/NORMAL ICE", 60, CT::Normal,
     Season::Spring, TimeOfDay::Evening, Difficulty::Unknown, IceType::Normal, {}},
    {"SinglePlayerMinutesNotANumber", GameType::SinglePlayer, L"long/SPRING/EVENING/NORMAL/NORMAL ICE", 0, CT::Normal,
     Season::Spring, TimeOfDay::Evening, Difficulty::Unknown, IceType::Normal, {}},
    {"Cup", GameType::Cup, L"3.2. 20:15/60/HARD/NORMAL/NORMAL ICE", 60, CT::Normal, Season::Winter, TimeOfDay::Night,
     Difficulty::Hard, IceType::Normal, {2011, 2, 3, 20, 15, 0}},
    {"LanServer", GameType::LanServer, L"3.2. 20:15/60/HARD/NORMAL/NORMAL ICE", 60, CT::Normal, Season::Winter,
     TimeOfDay::Night, Difficulty::Hard, IceType::Normal, {2011, 2, 3, 20, 15, 0}},
    {"LanClientDateWithoutDot", GameType::LanClient, L"15.10 8:00/90/easy/All Species/slippery ice", 90, CT::AllSpecies,
     Season::Autumn, TimeOfDay::Morning, Difficulty::Easy, IceType::Slippery, {2011, 10, 15, 8, 0, 0}},
    {"CupDateRollsIntoMarch", GameType::Cup, L"31.2. 12:00/30/MEDIUM/QUANTITY/NORMAL ICE", 30, CT::Quantity,
     Season::Spring, TimeOfDay::Day, Difficulty::Medium, IceType::Normal, {2011, 3, 3, 12, 0, 0}},
    {"UnknownTypeReadsOnlyTheIce", GameType::Unknown, L"x/y/z/w/NORMAL ICE", 0, CT::Unknown, Season::Unknown,
     TimeOfDay::Unknown, Difficulty::Unknown, IceType::Normal, {}},
};

INSTANTIATE_TEST_SUITE_P(GameTypes, StartDataTest, testing::ValuesIn(kStartDataCases),
                         [](const testing::TestParamInfo<StartDataCase>& info) { return std::string(info.param.name); });

// Field counts are taken after empty fields are dropped, so "x/y/z/w/" has four fields and "///"
// has none. "/60/HARD/NORMAL/NORMAL ICE/x" keeps five fields, but its first, 60, is no in-game
// date, so it gets the date message. Practice still checks the ice field, and "NORMAL  ICE" with
// two spaces is an unknown ice type.
TEST(LogGrammarTest, BadStartData) {
    const std::wstring fields = L"Virheelliset pelin tiedot. Väärä kenttien lukumäärä";
    const std::wstring date = L"Virheellinen päivämäärä/aika pelin tiedoissa";
    struct Case {
        GameType gameType;
        const wchar_t* text;
        std::wstring message;
    };
    const Case cases[] = {
        {GameType::SinglePlayer, L"45/WINTER/DAY/NORMAL", fields},
        {GameType::SinglePlayer, L"45/WINTER/DAY/NORMAL/NORMAL ICE/extra", fields},
        {GameType::Practice, L"", fields},
        {GameType::Practice, L"///", fields},
        {GameType::Unknown, L"a/b/c/d", fields},
        {GameType::SinglePlayer, L"45/SUMMER/DAY/NORMAL/NORMAL ICE", L"Tuntematon vuodenaika"},
        {GameType::SinglePlayer, L"45/WINTER/NOON/NORMAL/NORMAL ICE", L"Tuntematon vuorokauden aika"},
        {GameType::SinglePlayer, L"45/WINTER/DAY/HUGE FISH/NORMAL ICE", L"Tuntematon kisatyyppi"},
        {GameType::Cup, L"3.2. 20:15/60/EXTREME/NORMAL/NORMAL ICE", L"Tuntematon vaikeustaso"},
        {GameType::Cup, L"3.2. 20:15/60/HARD/NORMAL/NORMAL  ICE", L"Tuntematon jään tyyppi"},
        {GameType::Practice, L"x/AUTUMN/DAY/x/THIN ICE", L"Tuntematon jään tyyppi"},
        {GameType::Unknown, L"x/y/z/w/", fields},
        {GameType::Cup, L"3.2.2011 20:15/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::Cup, L"3.2.20:15/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::LanClient, L"3.13. 20:15/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::LanClient, L"32.1. 20:15/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::LanServer, L"3.2. 24:00/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::LanServer, L"3.2. 20:60/60/HARD/NORMAL/NORMAL ICE", date},
        {GameType::Cup, L"/60/HARD/NORMAL/NORMAL ICE/x", date},
    };
    CLogGrammar grammar;
    // The message must match exactly, so each case also shows which check rejects the text first.
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { grammar.ParseStartData(c.gameType, c.text, 2011); }), c.message)
            << static_cast<int>(c.gameType) << " " << Narrow(c.text);
}

// The in-game month alone sets the season: months 1 and 2 give Winter, 3 to 8 Spring, and 9 to 12
// Autumn.
TEST(LogGrammarTest, SeasonOfTheInGameMonth) {
    const Season expected[] = {Season::Winter, Season::Winter, Season::Spring, Season::Spring,
                               Season::Spring, Season::Spring, Season::Spring, Season::Spring,
                               Season::Autumn, Season::Autumn, Season::Autumn, Season::Autumn};
    CLogGrammar grammar;
    for (int month = 1; month <= 12; ++month) {
        // Day 1 at 10:00 in every case, so only the month changes between runs.
        const std::wstring text = L"1." + std::to_wstring(month) + L". 10:00/60/EASY/NORMAL/NORMAL ICE";
        EXPECT_EQ(grammar.ParseStartData(GameType::Cup, text, 2011).season, expected[month - 1]) << month;
    }
}

// Before 08:00 is Night, 08:00 to 11:59 Morning, and 12:00 to 15:59 Day. In the hours 16, 17 and
// 18 the table puts minutes below 30 in Evening and 30 or more in Night (16:29 against 16:30,
// 18:29 against 18:30), and from 19:00 on it is Night.
TEST(LogGrammarTest, TimeOfDayOfTheInGameClock) {
    const std::pair<const wchar_t*, TimeOfDay> cases[] = {
        {L"0:00", TimeOfDay::Night},    {L"07:59", TimeOfDay::Night},   {L"08:00", TimeOfDay::Morning},
        {L"11:59", TimeOfDay::Morning}, {L"12:00", TimeOfDay::Day},     {L"15:59", TimeOfDay::Day},
        {L"16:00", TimeOfDay::Evening}, {L"16:29", TimeOfDay::Evening}, {L"16:30", TimeOfDay::Night},
        {L"16:45", TimeOfDay::Night},   {L"17:10", TimeOfDay::Evening}, {L"17:30", TimeOfDay::Night},
        {L"18:29", TimeOfDay::Evening}, {L"18:30", TimeOfDay::Night},   {L"19:00", TimeOfDay::Night},
        {L"23:59", TimeOfDay::Night},
    };
    CLogGrammar grammar;
    for (const auto& [clock, expected] : cases) {
        // A LAN client start on day 5 of month 6 with the other fields fixed, so only the clock
        // decides the result.
        const std::wstring text = L"5.6. " + std::wstring(clock) + L"/60/EASY/NORMAL/NORMAL ICE";
        EXPECT_EQ(grammar.ParseStartData(GameType::LanClient, text, 2011).timeOfDay, expected) << Narrow(clock);
    }
}

// --- player names -----------------------------------------------------------------------------

struct NameCase {
    std::wstring text;
    std::wstring clanTag;
    std::wstring name;
    std::wstring countryTag;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << Narrow(c.text); }

class SplitPlayerNameTest : public testing::TestWithParam<NameCase> {};

// SplitPlayerName returns the three parts separately, and the expected tags hold no surrounding
// brackets.
TEST_P(SplitPlayerNameTest, ClanTagNameAndCountryTag) {
    const auto& c = GetParam();
    const PlayerNameParts parts = SplitPlayerName(c.text);
    EXPECT_EQ(parts.clanTag, c.clanTag);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.countryTag, c.countryTag);
}

// A leading bracket group becomes the clan tag and a trailing one the country tag, each trimmed
// inside. An arrow before or after the clan tag is dropped. Empty or blank brackets are not tags:
// they stay in the name with the spaces beside them removed. A bracket group that is the whole
// name stays as the name, text after a bracket group keeps it inside the name, and an extra
// bracket stays in the tag it touches.
INSTANTIATE_TEST_SUITE_P(Names, SplitPlayerNameTest,
                         testing::Values(NameCase{L"[ABC] Pekka [FI]", L"ABC", L"Pekka", L"FI"},
                                         NameCase{L"Pekka", L"", L"Pekka", L""},
                                         NameCase{L"  Pekka Peloton  ", L"", L"Pekka Peloton", L""},
                                         NameCase{L"[ABC]Pekka", L"ABC", L"Pekka", L""},
                                         NameCase{L"Pekka [FI]", L"", L"Pekka", L"FI"},
                                         NameCase{L"[ABC]", L"", L"[ABC]", L""},
                                         NameCase{L"[ABC] [FI]", L"", L"[ABC]", L"FI"},
                                         NameCase{L"<- [ABC] Pekka", L"ABC", L"Pekka", L""},
                                         NameCase{L"  <-  Pekka", L"", L"Pekka", L""},
                                         NameCase{L"[ABC] <- Pekka", L"ABC", L"Pekka", L""},
                                         NameCase{L"[] Pekka", L"", L"[]Pekka", L""},
                                         NameCase{L"Pekka []", L"", L"Pekka[]", L""},
                                         NameCase{L"[ ] Pekka [ ]", L"", L"[]Pekka[]", L""},
                                         NameCase{L"[]", L"", L"[]", L""},
                                         NameCase{L"[AB]] Pekka", L"AB]", L"Pekka", L""},
                                         NameCase{L"Pekka [[FI]", L"", L"Pekka", L"[FI"},
                                         NameCase{L"[ A B ] Pekka [ F I ]", L"A B", L"Pekka", L"F I"},
                                         NameCase{L"[A]B[C]", L"A", L"B", L"C"},
                                         NameCase{L"[ABC] Pekka [FI] x", L"ABC", L"Pekka [FI] x", L""},
                                         NameCase{L"Pek[ka]", L"", L"Pek", L"ka"},
                                         NameCase{L"[", L"", L"[", L""},
                                         NameCase{L"]Pekka[", L"", L"]Pekka[", L""},
                                         NameCase{L"[ÄÖ] Åke [ÅX]", L"ÄÖ", L"Åke", L"ÅX"}));

// Leading blanks, one arrow and the blanks after it are removed. Trailing blanks stay, a second
// arrow stays, "<<-" is not an arrow, and a lone arrow leaves an empty string.
TEST(LogGrammarTest, StripArrowRemovesOneLeadingArrow) {
    EXPECT_EQ(StripArrow(L"<-Pekka"), L"Pekka");
    EXPECT_EQ(StripArrow(L" \t<- Pekka "), L"Pekka ");
    EXPECT_EQ(StripArrow(L"<- <- Pekka"), L"<- Pekka");
    EXPECT_EQ(StripArrow(L"<<-Pekka"), L"<<-Pekka");
    EXPECT_EQ(StripArrow(L"Pekka <-"), L"Pekka <-");
    EXPECT_EQ(StripArrow(L"<-"), L"");
}

// The address is taken from the parenthesised group whatever the case of "ip", with or without a
// space after the colon, and with outer blanks. An empty group gives an empty address.
TEST(LogGrammarTest, AddressOfAJoinLine) {
    EXPECT_EQ(AddressFromGroup(L"(ip: 10.0.0.5)"), L"10.0.0.5");
    EXPECT_EQ(AddressFromGroup(L"(IP:192.168.100.200)"), L"192.168.100.200");
    EXPECT_EQ(AddressFromGroup(L"  (ip: 1.2.3.4)  "), L"1.2.3.4");
    EXPECT_EQ(AddressFromGroup(L""), L"");
}

// Scanning accepts leading blanks and a sign, stops the digits at the first other character, and
// gives 0 when there are no digits. ScanInt reaches the largest 32-bit signed value, and
// ScanUnsigned the full 32-bit unsigned range.
TEST(LogGrammarTest, DecimalScanOfGroups) {
    const std::pair<const wchar_t*, std::int32_t> cases[] = {
        {L"42", 42}, {L"0042", 42}, {L"42abc", 42}, {L"abc", 0}, {L"", 0}, {L" 7", 7}, {L"-3", -3}, {L"+5", 5},
        {L"2147483647", 2147483647},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ScanInt(text), value) << Narrow(text);
    EXPECT_EQ(ScanUnsigned(L"4294967295"), 4294967295u);
    EXPECT_EQ(ScanUnsigned(L"125 min"), 125u);
}

// Both checks ignore case and compare the whole line. The exclamation mark and the colon are
// required, trailing text fails, and "Easy" is not an accepted cup announcement.
TEST(LogGrammarTest, LiteralLines) {
    EXPECT_TRUE(IsCupAnnouncement(L"Medium cup is open!"));
    EXPECT_TRUE(IsCupAnnouncement(L"HARD CUP IS OPEN!"));
    EXPECT_FALSE(IsCupAnnouncement(L"Hard cup is open"));
    EXPECT_FALSE(IsCupAnnouncement(L"Easy cup is open!"));
    EXPECT_TRUE(IsBiggestFishHeader(L"Isoin kala:"));
    EXPECT_TRUE(IsBiggestFishHeader(L"ISOIN KALA:"));
    EXPECT_FALSE(IsBiggestFishHeader(L"Isoin kala"));
    EXPECT_FALSE(IsBiggestFishHeader(L"Isoin kala: Pekka"));
}

}  // namespace
}  // namespace norvalo
