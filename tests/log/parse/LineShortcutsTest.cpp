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

constexpr LinePattern kShortcutPatterns[] = {LinePattern::SpeciesLine, LinePattern::ResultLine,
                                             LinePattern::IndividualHeader, LinePattern::BiggestFishLine};

struct Outcome {
    bool matched = false;
    std::vector<std::wstring> groups;
    bool operator==(const Outcome&) const = default;
};

Outcome Run(CLogGrammar& grammar, LinePattern pattern, const std::wstring& line) {
    Outcome outcome;
    outcome.matched = grammar.Match(pattern, line);
    if (outcome.matched)
        for (int i = 1; i <= 5; ++i) outcome.groups.push_back(grammar.Group(i));
    return outcome;
}

void ExpectAgreement(const std::wstring& line) {
    static CLogGrammar fast;
    static CLogGrammar slow = [] {
        CLogGrammar grammar;
        grammar.SetShortcutsEnabled(false);
        return grammar;
    }();
    for (const LinePattern pattern : kShortcutPatterns) {
        const Outcome a = Run(fast, pattern, line);
        const Outcome b = Run(slow, pattern, line);
        ASSERT_EQ(a, b) << "pattern " << static_cast<int>(pattern) << " line \"" << ToUtf8(line) << "\"";
    }
}

// Pieces that stand in the usual layouts, and pieces that break them in small ways.
const std::vector<std::wstring> kNames = {L"ahven", L"Pekka", L"[ABC]Pekka [FI]", L"iso kala", L"Särki", L"LAHNA",
                                          L"made_2", L"a.b-c", L"x:y", L"Pekka2", L"12", L"<-Pekka", L"Öykkäri",
                                          L"a\tb", L"5 g", L"(disq)", L"Lukumäärä", L"€uro", L"a\nb", L" ", L""};
const std::vector<std::wstring> kNumbers = {L"0", L"7", L"123", L"1234", L"99999", L"123456", L"1234567890",
                                            L"12345678901", L"", L"x1", L"-5"};
const std::vector<std::wstring> kGaps = {L" ", L"  ", L"\t", L"", L" \t "};

std::wstring Pick(std::mt19937& random, const std::vector<std::wstring>& from) {
    return from[random() % from.size()];
}

std::wstring RandomSpeciesLine(std::mt19937& random) {
    const std::wstring count = random() % 4 ? L"Lukumäärä:" : L"LUKUMÄÄRÄ:";
    return Pick(random, kNames) + Pick(random, kGaps) + count + Pick(random, kGaps) + Pick(random, kNumbers) +
           Pick(random, kGaps) + L"Yhteispaino:" + Pick(random, kGaps) + Pick(random, kNumbers) + Pick(random, kGaps) +
           L"(Suurin:" + Pick(random, kGaps) + Pick(random, kNumbers) + Pick(random, kGaps) +
           (random() % 5 ? L"g)" : L"G)");
}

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

std::wstring Trimmed(std::wstring line) {
    // Lines reach the grammar trimmed by the reader.
    const auto view = TrimView(line);
    return std::wstring(view);
}

TEST(LineShortcutsTest, AgreeWithTheExpressionsOnDrawnLines) {
    std::mt19937 random(20261212);
    for (int i = 0; i < 30000; ++i) {
        ExpectAgreement(Trimmed(RandomSpeciesLine(random)));
        ExpectAgreement(Trimmed(RandomResultLine(random)));
        ExpectAgreement(Trimmed(RandomHeader(random)));
        ExpectAgreement(Trimmed(RandomBiggestFishLine(random)));
        if (HasFatalFailure()) return;
    }
}

TEST(LineShortcutsTest, AgreeWithTheExpressionsOnAGeneratedLog) {
    loggen::LogGenOptions options;
    options.seed = 99;
    options.sessions = 40;
    options.structuralFaults = true;
    const std::wstring text = DecodeWindows1252(loggen::GenerateLog(options));
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos) end = text.size();
        ExpectAgreement(Trimmed(text.substr(begin, end - begin)));
        if (HasFatalFailure()) return;
        begin = end + 1;
    }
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
        const std::wstring startData = text + L"/60/HARD/NORMAL/NORMAL ICE";
        ASSERT_EQ(Outcome([&] { return fast.ParseStartData(GameType::Cup, startData, 2026).gameDateTime; }),
                  Outcome([&] { return slow.ParseStartData(GameType::Cup, startData, 2026).gameDateTime; }))
            << ToUtf8(startData);
    }
}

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
