// The shortcuts for frequent lines must agree with the regular expressions on every line: whether
// it matches, and every group. Lines are drawn from the usual layouts and from near misses.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LogGenerator.h"
#include "log/model/LogException.h"
#include "log/parse/LogGrammar.h"
#include "platform/CodePage.h"
#include "platform/TextCase.h"

namespace norvalo {
namespace {

// Every pattern: besides the shortcuts, the check for words a match must hold answers for all of them.
std::vector<LinePattern> AllPatterns() {
    std::vector<LinePattern> patterns;
    for (int i = 0; i < static_cast<int>(LinePattern::Count); ++i) patterns.push_back(static_cast<LinePattern>(i));
    return patterns;
}
// Built once during static initialisation and shared by every comparison.
const std::vector<LinePattern> kShortcutPatterns = AllPatterns();

// The result of one match: whether it matched and, if so, groups 1 to 5. The defaulted == compares
// both members.
struct Outcome {
    bool matched = false;
    std::vector<std::wstring> groups;
    bool operator==(const Outcome&) const = default;
};

// Groups are read only after a successful match, so a miss compares as false with no groups.
Outcome Run(CLogGrammar& grammar, LinePattern pattern, const std::wstring& line) {
    Outcome outcome;
    outcome.matched = grammar.Match(pattern, line);
    if (outcome.matched)
        for (int i = 1; i <= 5; ++i) {
            outcome.groups.push_back(grammar.Group(i));
            // A group that took part and one that did not both read empty; the address of a join
            // line is taken from the group, so both must agree on which it is too.
            if (grammar.GroupView(i).empty()) outcome.groups.back() = L"<empty>";
        }
    // The group texts are copied before the next Match on the same grammar replaces them.
    return outcome;
}

// How many outcomes the facts decided ahead held, over all lines compared.
struct DecidedAhead {
    int matches = 0;
    int misses = 0;
};
// Only the generated-log test resets this before counting. ExpectAgreement adds to it on every
// call.
DecidedAhead g_decidedAhead;

// The shortcuts, the expressions alone, and the answers decided ahead (as the reading thread
// decides them) agree on every pattern.
void ExpectAgreement(const std::wstring& line) {
    static CLogGrammar fast;
    // Built through a lambda so shortcuts are switched off before the grammar is first used.
    static CLogGrammar slow = [] {
        CLogGrammar grammar;
        grammar.SetShortcutsEnabled(false);
        return grammar;
    }();
    static CLogGrammar ahead;
    static const CWordRegexTraits traits;
    LineFacts facts;
    // The facts are worked out from the line alone, before any pattern is tried, and then handed
    // to the ahead grammar for this line only.
    CLogGrammar::DecideAhead(line, traits, facts);
    ahead.UseFacts(line, &facts);
    for (const LinePattern pattern : kShortcutPatterns) {
        const Outcome a = Run(fast, pattern, line);
        const Outcome b = Run(slow, pattern, line);
        ASSERT_EQ(a, b) << "pattern " << static_cast<int>(pattern) << " line \"" << ToUtf8(line) << "\"";
        const Outcome c = Run(ahead, pattern, line);
        ASSERT_EQ(c, b) << "decided ahead, pattern " << static_cast<int>(pattern) << " line \"" << ToUtf8(line) << "\"";
        // One bit per pattern: a set decided bit means the facts settled that pattern, and the
        // matched bit says which way. Patterns must number fewer than 32 for this shift.
        const auto bit = 1u << static_cast<unsigned>(pattern);
        if (facts.decided & bit) ++((facts.matched & bit) ? g_decidedAhead.matches : g_decidedAhead.misses);
    }
    // facts is local while the grammar is static, so the pointer is cleared before facts goes out
    // of scope.
    ahead.UseFacts(line, nullptr);
}

// Pieces that stand in the usual layouts, and pieces that break them in small ways.
const std::vector<std::wstring> kNames = {L"ahven", L"Pekka", L"[ABC]Pekka [FI]", L"iso kala", L"Särki", L"LAHNA",
                                          L"made_2", L"a.b-c", L"x:y", L"Pekka2", L"12", L"<-Pekka", L"Öykkäri",
                                          L"a\tb", L"5 g", L"(disq)", L"Lukumäärä", L"€uro", L"a\nb", L" ", L""};
// Includes numbers of up to eleven digits, an empty text, a letter prefix and a minus sign.
const std::vector<std::wstring> kNumbers = {L"0", L"7", L"123", L"1234", L"99999", L"123456", L"1234567890",
                                            L"12345678901", L"", L"x1", L"-5"};
const std::vector<std::wstring> kGaps = {L" ", L"  ", L"\t", L"", L" \t "};

// Draws uniformly enough for testing; the vector must not be empty.
std::wstring Pick(std::mt19937& random, const std::vector<std::wstring>& from) {
    return from[random() % from.size()];
}

// Each gap may be empty, so pieces can touch. The count word is upper case one time in four, and
// the closing unit is upper case one time in five.
std::wstring RandomSpeciesLine(std::mt19937& random) {
    const std::wstring count = random() % 4 ? L"Lukumäärä:" : L"LUKUMÄÄRÄ:";
    return Pick(random, kNames) + Pick(random, kGaps) + count + Pick(random, kGaps) + Pick(random, kNumbers) +
           Pick(random, kGaps) + L"Yhteispaino:" + Pick(random, kGaps) + Pick(random, kNumbers) + Pick(random, kGaps) +
           L"(Suurin:" + Pick(random, kGaps) + Pick(random, kNumbers) + Pick(random, kGaps) +
           (random() % 5 ? L"g)" : L"G)");
}

// A star appears one time in three, and a comma replaces the dot one time in six. Two empty marks
// make an unmarked line two draws in seven.
std::wstring RandomResultLine(std::mt19937& random) {
    static const std::vector<std::wstring> kMarks = {L"", L"", L" (disq)", L"(disq)", L" (DISQ)", L"  (disq)", L" (dis)"};
    return std::wstring(random() % 3 ? L"" : L"*") + Pick(random, kNumbers) + (random() % 6 ? L"." : L",") +
           Pick(random, kGaps) + Pick(random, kNames) + Pick(random, kGaps) + Pick(random, kNumbers) +
           Pick(random, kGaps) + (random() % 5 ? L"g" : L"G") + Pick(random, kMarks);
}

std::wstring RandomBiggestFishLine(std::mt19937& random) {
    return Pick(random, kNames) + Pick(random, kGaps) + Pick(random, kNames) + Pick(random, kGaps) +
           Pick(random, kNumbers) + Pick(random, kGaps) + (random() % 5 ? L"g" : L"G");
}

std::wstring RandomHeader(std::mt19937& random) {
    return Pick(random, kNames) + Pick(random, kGaps) + (random() % 4 ? L":" : L"");
}

// The lines that come with every game, in their usual layouts and near misses of them.
const std::vector<std::wstring> kStamps = {L"[12.03.2011 20:14]", L"[1.2.2011 2:04]", L"[]", L"[12.03.2011 20:14:05]",
                                           L"[x]", L"[12.03.2011 20:14", L"12.03.2011 20:14]", L"[1,2: 3]",
                                           L"[[1.2]", L"[1.2] [3.4]"};
// Some players hold the join line's own words, an address or even a whole join line, which tests
// where the groups split.
const std::vector<std::wstring> kPlayers = {L"Pekka", L"[ABC]Pekka [FI]", L"Harri H", L"", L" ", L"joined the game",
                                            L"Bob left", L"x (ip: 1.2.3.4)", L"Öykkäri", L"a\tb", L"[x] [y]",
                                            L"Pekka joined the game (ip: 1.2.3.4). [1.2.2011 2:04]"};
// The empty address is listed twice, so lines without one are drawn two times in ten.
const std::vector<std::wstring> kAddresses = {L" (ip: 10.0.0.5)", L" (ip: 86.41.24.124)", L"(IP:1.2.3.4)",
                                              L" (ip: 1234.1.1.1)", L" (ip: 1.2.3)", L" (ip: 1.2.3.4", L" (ip 1.2.3.4)",
                                              L"", L"", L" (ip:  1.2.3.4)"};

// The usual arrow is drawn three times in eight; the others are near misses.
std::wstring RandomJoinOrLeave(std::mt19937& random) {
    static const std::vector<std::wstring> kArrows = {L"<--", L"<--", L"<--", L"-->", L"<-", L"<---", L"--", L"<-->"};
    static const std::vector<std::wstring> kVerbs = {L"joined", L"left", L"JOINED", L"Left", L"join", L"lefty"};
    static const std::vector<std::wstring> kGames = {L"the game", L"the  game", L"THE GAME", L"thegame", L"the game."};
    return Pick(random, kArrows) + Pick(random, kGaps) + Pick(random, kPlayers) + Pick(random, kGaps) +
           Pick(random, kVerbs) + Pick(random, kGaps) + Pick(random, kGames) + Pick(random, kAddresses) +
           (random() % 3 ? L"." : L"") + Pick(random, kGaps) + Pick(random, kStamps);
}

// One type text itself holds "competition started:", and lakes and data hold stray dots, brackets
// and stamps.
std::wstring RandomCompetitionStart(std::mt19937& random) {
    static const std::vector<std::wstring> kNews = {L"New", L"NEW", L"new", L"Ne", L"News"};
    static const std::vector<std::wstring> kTypes = {L"LAN SERVER", L"CUP", L"PRACTICE", L"", L"competition",
                                                     L"SINGLE PLAYER", L"x competition started: y"};
    static const std::vector<std::wstring> kStarted = {L"competition started:", L"Competition  Started:",
                                                       L"competition started", L"competitionstarted:",
                                                       L"competition started: competition started:"};
    static const std::vector<std::wstring> kLakes = {L"Keitele", L"Iso järvi", L"St. Lake", L"Lake (x)", L"",
                                                     L"a.", L"(", L")", L"Lake (x). (y", L"L [1.2]"};
    static const std::vector<std::wstring> kData = {L"(90/SPRING/DAY/NORMAL/SLIPPERY ICE)",
                                                    L"(3.2. 20:15/60/HARD/NORMAL/NORMAL ICE)", L"()", L"(x))",
                                                    L"((x)", L"(a) (b)", L"(x", L"x)"};
    return Pick(random, kNews) + Pick(random, kGaps) + Pick(random, kTypes) + Pick(random, kGaps) +
           Pick(random, kStarted) + Pick(random, kGaps) + Pick(random, kLakes) + (random() % 3 ? L"." : L"") +
           Pick(random, kGaps) + Pick(random, kData) + Pick(random, kGaps) + Pick(random, kStamps);
}

// Half of the draws give session starts between dash runs (which may be empty), and half give game
// exits.
std::wstring RandomSessionLine(std::mt19937& random) {
    static const std::vector<std::wstring> kDashes = {L"----------", L"-----------------", L"---------", L""};
    static const std::vector<std::wstring> kVersions = {L"(v1.0)", L"(v1.21 beta)", L"(v)", L"(v1) (v2)",
                                                        L"(v1))", L"(1.0)", L"(v1.0"};
    static const std::vector<std::wstring> kWords = {L"NEW GAME STARTS", L"new  game starts", L"NEW GAMESTARTS",
                                                     L"NEW GAME START"};
    if (random() % 2)
        return Pick(random, kDashes) + Pick(random, kGaps) + Pick(random, kWords) + Pick(random, kGaps) +
               Pick(random, kVersions) + Pick(random, kGaps) + Pick(random, kStamps) + Pick(random, kGaps) +
               Pick(random, kDashes);
    static const std::vector<std::wstring> kExits = {L"GAME EXIT.", L"game  exit.", L"GAME EXIT", L"GAMEEXIT."};
    static const std::vector<std::wstring> kTimes = {L"Play time:", L"play  TIME:", L"Play time", L"Playtime:"};
    static const std::vector<std::wstring> kTotals = {L"Total competitions:", L"total competitions:",
                                                      L"Total competition:"};
    return Pick(random, kExits) + Pick(random, kGaps) + Pick(random, kTimes) + Pick(random, kGaps) +
           Pick(random, kNumbers) + Pick(random, kGaps) + (random() % 4 ? L"min." : L"min") + Pick(random, kGaps) +
           Pick(random, kTotals) + Pick(random, kGaps) + Pick(random, kNumbers) + Pick(random, kGaps) +
           Pick(random, kStamps);
}

// Competition ends, results headers and the program's own marker lines.
std::wstring RandomStateLine(std::mt19937& random) {
    static const std::vector<std::wstring> kLines = {
        L"Competition finished. Results:", L"COMPETITION FINISHED. RESULTS:", L"Competition  finished.Results:",
        L"Competition finished Results:", L"Competition finished. Results: x", L"Practice ended (45 min)",
        L"Competition aborted (3 min)", L"Competition accelerated... (12 min)", L"Competition aborted (x min)",
        L"New teamplay started [Talviliiga] [12.03.2011 20:14:05]", L"TeamPlay ended [Talviliiga] [12.03.2011 23:14:05]",
        L"New teamplay started [] [1.3.2011 2:4:5]", L"Teamplay ended [a] [b]", L"Isoin kala:", L"Omat kalat:"};
    std::wstring line = Pick(random, kLines);
    if (random() % 3 == 0) line.insert(random() % (line.size() + 1), Pick(random, kGaps));
    return line;
}

// The view points into the parameter, which dies on return, so its text is copied out.
std::wstring Trimmed(std::wstring line) {
    // Lines reach the grammar trimmed by the reader.
    const auto view = TrimView(line);
    return std::wstring(view);
}

// How often a shortcut took a line itself: the drawn lines must reach both its answers, or the
// comparison above would prove little.
struct Taken {
    int match = 0;
    int unsure = 0;
    void Count(Shortcut outcome) { ++(outcome == Shortcut::Match ? match : unsure); }
};

// A fixed seed makes the same lines every run. Each shortcut is fed the line kind it serves. A
// session line goes to the start shortcut only when it begins with a dash, so a start line drawn
// with empty dashes reaches the end shortcut.
TEST(LineShortcutsTest, AgreeWithTheExpressionsOnDrawnLines) {
    std::mt19937 random(20261212);
    Taken join, start, session, header;
    GroupSpans groups;
    for (int i = 0; i < 30000; ++i) {
        const std::wstring joinLine = Trimmed(RandomJoinOrLeave(random));
        const std::wstring startLine = Trimmed(RandomCompetitionStart(random));
        const std::wstring sessionLine = Trimmed(RandomSessionLine(random));
        const std::wstring stateLine = Trimmed(RandomStateLine(random));
        join.Count(MatchJoinOrLeave(joinLine, groups));
        start.Count(MatchCompetitionStart(startLine, groups));
        session.Count(sessionLine.starts_with(L"-") ? MatchSessionStart(sessionLine, groups)
                                                     : MatchSessionEnd(sessionLine, groups));
        header.Count(MatchResultsHeader(stateLine, groups));
        ExpectAgreement(joinLine);
        ExpectAgreement(startLine);
        ExpectAgreement(sessionLine);
        ExpectAgreement(stateLine);
        ExpectAgreement(Trimmed(RandomSpeciesLine(random)));
        ExpectAgreement(Trimmed(RandomResultLine(random)));
        ExpectAgreement(Trimmed(RandomHeader(random)));
        ExpectAgreement(Trimmed(RandomBiggestFishLine(random)));
        if (HasFatalFailure()) return;
    }
    // Out of 30000 draws, each shortcut must give each answer more than 500 times.
    for (const Taken* taken : {&join, &start, &session, &header}) {
        EXPECT_GT(taken->match, 500);
        EXPECT_GT(taken->unsure, 500);
    }
}

// The generated log is built with structural faults and decoded from Windows-1252. It is then
// split on '\n'; a final line without a newline is still read.
TEST(LineShortcutsTest, AgreeWithTheExpressionsOnAGeneratedLog) {
    loggen::LogGenOptions options;
    options.seed = 99;
    options.sessions = 40;
    options.structuralFaults = true;
    const std::wstring text = DecodeWindows1252(loggen::GenerateLog(options));
    size_t begin = 0;
    size_t lines = 0;
    g_decidedAhead = {};
    while (begin < text.size()) {
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos) end = text.size();
        ExpectAgreement(Trimmed(text.substr(begin, end - begin)));
        if (HasFatalFailure()) return;
        begin = end + 1;
        ++lines;
    }
    // Most lines of a log are decided ahead: each matches one pattern or two and misses the rest.
    EXPECT_GT(g_decidedAhead.matches, static_cast<int>(lines * 9 / 10));
    EXPECT_GT(g_decidedAhead.misses, static_cast<int>(lines * 10));
}

// What a parse of a timestamp or of a cup's start data gives: the value, or the error text.
template <typename Parse>
std::string Outcome(Parse&& parse) {
    try {
        return parse().ToIso();
    } catch (const CLogException& error) {
        return ToUtf8(error.Message());
    }
}

// Inputs are 1 to 9 random pieces. Later overrides win: every third input is the usual stamp,
// every seventh an in-game date, and every fifth a full date. So i = 0 or 35 gets a full date.
TEST(LineShortcutsTest, TimestampsAndInGameDatesAgreeWithTheExpressions) {
    CLogGrammar fast;
    CLogGrammar slow;
    slow.SetShortcutsEnabled(false);
    const std::vector<std::wstring> pieces = {L"1", L"12", L"123", L"2011", L"20111", L".", L". ", L":", L" ", L"  ",
                                              L"\t", L"0", L"31", L"99", L"x", L",", L""};
    std::mt19937 random(7);
    for (int i = 0; i < 40000; ++i) {
        std::wstring text;
        const int count = 1 + static_cast<int>(random() % 9);
        for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
        if (i % 3 == 0) text = L"12.03.2011 20:14";
        if (i % 7 == 0) text = std::to_wstring(random() % 40) + L"." + std::to_wstring(random() % 14) +
                               pieces[random() % pieces.size()] + std::to_wstring(random() % 25) + L":" +
                               std::to_wstring(random() % 61);  // an in-game date "3.2. 20:15" and its near misses
        if (i % 5 == 0) text = std::to_wstring(random() % 40) + L"." + std::to_wstring(random() % 14) + L"." +
                               std::to_wstring(random() % 2100) + L" " + std::to_wstring(random() % 25) + L":" +
                               std::to_wstring(random() % 61);
        ASSERT_EQ(Outcome([&] { return fast.ParseTimestamp(text); }), Outcome([&] { return slow.ParseTimestamp(text); }))
            << ToUtf8(text);
        // The same text, as the date part of a cup's start data, must give the same game date, or
        // the same error, on both paths.
        const std::wstring startData = text + L"/60/HARD/NORMAL/NORMAL ICE";
        ASSERT_EQ(Outcome([&] { return fast.ParseStartData(GameType::Cup, startData, 2026).gameDateTime; }),
                  Outcome([&] { return slow.ParseStartData(GameType::Cup, startData, 2026).gameDateTime; }))
            << ToUtf8(startData);
    }
}

// Checks concrete groups on two usual lines, which the agreement tests alone would not pin down.
TEST(LineShortcutsTest, UsualLinesGiveTheirGroups) {
    CLogGrammar grammar;
    const std::wstring species = L"kirjolohi Lukumäärä: 2 Yhteispaino: 3337 (Suurin: 2218 g)";
    ASSERT_TRUE(grammar.Match(LinePattern::SpeciesLine, species));
    EXPECT_EQ(grammar.Group(1), L"kirjolohi");
    EXPECT_EQ(grammar.Group(3), L"3337");
    const std::wstring result = L"*4. [ÄKK]Kalavale [FI] 1912 g (disq)";
    ASSERT_TRUE(grammar.Match(LinePattern::ResultLine, result));
    EXPECT_EQ(grammar.Group(1), L"*");
    EXPECT_EQ(grammar.Group(3), L"[ÄKK]Kalavale [FI]");
    EXPECT_EQ(grammar.Group(4), L"1912");
    EXPECT_EQ(grammar.Group(5), L"(disq)");
}

}  // namespace
}  // namespace norvalo
