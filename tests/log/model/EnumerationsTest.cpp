// The game's tokens for its enumerations and their Finnish display names.
#include "log/model/Enumerations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "log/model/LogException.h"

namespace norvalo {
namespace {

// Runs `parse` and returns the message of the CLogException it throws (empty when none).
std::wstring ThrownMessage(const std::function<void()>& parse) {
    // A parse function cannot know the log line it is called for, so the exception must carry -1
    // as its line number. Any other exception type escapes from here and fails the test.
    try {
        parse();
    } catch (const CLogException& e) {
        EXPECT_EQ(e.LineNumber(), -1);
        return e.Message();
    }
    // An empty message when nothing is thrown makes the caller's EXPECT_EQ fail against the
    // expected text.
    return {};
}

TEST(EnumerationsTest, GameTypeTokens) {
    const std::pair<const wchar_t*, GameType> cases[] = {
        {L"PRACTICE", GameType::Practice},  {L"Single Player", GameType::SinglePlayer},
        {L" cup ", GameType::Cup},          {L"lan client", GameType::LanClient},
        {L"\tLAN SERVER\r\n", GameType::LanServer},
    };
    // Parsing trims surrounding blanks, tabs, CR and LF and ignores case. A two-word token still
    // needs exactly one inner blank: "LAN  SERVER", "LANSERVER" and "SINGLEPLAYER" are all
    // rejected.
    for (const auto& [token, value] : cases) EXPECT_EQ(ParseGameType(token), value) << token;
    for (const wchar_t* token : {L"LAN  SERVER", L"LANSERVER", L"", L"SINGLEPLAYER"})
        EXPECT_EQ(ThrownMessage([&] { ParseGameType(token); }), L"Tuntematon pelin tyyppi") << token;
    // Only the two LAN kinds count as network games. Cup and Unknown are not network games.
    EXPECT_TRUE(IsNetworkGame(GameType::LanClient));
    EXPECT_TRUE(IsNetworkGame(GameType::LanServer));
    EXPECT_FALSE(IsNetworkGame(GameType::Cup));
    EXPECT_FALSE(IsNetworkGame(GameType::Unknown));
}

// The tokens are listed in the order of the enum's numbering, so each array index must equal the
// parsed value. Reordering the enum or the parser's table breaks this test.
TEST(EnumerationsTest, EveryCompetitionTypeTokenGivesItsValue) {
    const wchar_t* const tokens[] = {
        L"NORMAL", L"QUANTITY", L"ALLSPECIES", L"ALLSPECIESQUANTITY", L"BIGGESTFISH", L"MOSTSPECIES",
        L"ONLYSILVERBREAM", L"ONLYSILVERBREAMQUANTITY", L"ONLYRUFFE", L"ONLYRUFFEQUANTITY", L"ONLYPERCH",
        L"ONLYPERCHQUANTITY", L"ONLYTROUT", L"ONLYTROUTQUANTITY", L"ONLYPIKE", L"BIGGESTPIKE", L"ONLYZANDER",
        L"BIGGESTZANDER", L"CARPFAMILYFISH", L"CARPFAMILYFISHQUANTITY", L"BIGGESTCARPFAMILYFISH",
        L"THREEBIGGESTFISH", L"FIVEBIGGESTFISH", L"ONLYBURBOT", L"ONLYBURBOTQUANTITY", L"PRACTICE",
    };
    // The 26 tokens give values 0 to 25.
    for (int value = 0; value < 26; ++value)
        EXPECT_EQ(static_cast<int>(ParseCompetitionType(tokens[value])), value) << tokens[value];
}

// Competition tokens lose every blank, tab and comma before matching, so "Only Silver Bream,
// Quantity" becomes ONLYSILVERBREAMQUANTITY. Other punctuation stays, so '-' and '.' make a token
// unknown. "NORMAL ICE" becomes NORMALICE, which is no competition type.
TEST(EnumerationsTest, CompetitionTypeDropsBlanksTabsAndCommas) {
    const std::pair<const wchar_t*, CompetitionType> cases[] = {
        {L"Biggest Fish", CompetitionType::BiggestFish},
        {L"biggest fish", CompetitionType::BiggestFish},
        {L"  BIGGEST\tFISH ", CompetitionType::BiggestFish},
        {L"Biggest, Fish", CompetitionType::BiggestFish},
        {L"All Species Quantity", CompetitionType::AllSpeciesQuantity},
        {L"All species", CompetitionType::AllSpecies},
        {L"Only Silver Bream, Quantity", CompetitionType::OnlySilverBreamQuantity},
        {L"Carp Family Fish", CompetitionType::CarpFamilyFish},
    };
    for (const auto& [token, value] : cases) EXPECT_EQ(ParseCompetitionType(token), value) << token;
    for (const wchar_t* token : {L"BIGGEST-FISH", L"BIGGEST.FISH", L"", L"NORMAL ICE"})
        EXPECT_EQ(ThrownMessage([&] { ParseCompetitionType(token); }), L"Tuntematon kisatyyppi") << token;
}

TEST(EnumerationsTest, SeasonTimeOfDayAndDifficultyTokens) {
    EXPECT_EQ(ParseSeason(L"autumn"), Season::Autumn);
    EXPECT_EQ(ParseSeason(L" Winter "), Season::Winter);
    EXPECT_EQ(ParseSeason(L"SPRING"), Season::Spring);
    // Each parser throws its own message for a word it does not know.
    EXPECT_EQ(ThrownMessage([] { ParseSeason(L"SUMMER"); }), L"Tuntematon vuodenaika");

    EXPECT_EQ(ParseTimeOfDay(L"morning"), TimeOfDay::Morning);
    EXPECT_EQ(ParseTimeOfDay(L"DAY"), TimeOfDay::Day);
    // "Afternoon" is a second spelling that maps to Day. "AFTER NOON" with an inner blank is
    // rejected.
    EXPECT_EQ(ParseTimeOfDay(L" Afternoon\t"), TimeOfDay::Day);
    EXPECT_EQ(ParseTimeOfDay(L"  day "), TimeOfDay::Day);
    EXPECT_EQ(ParseTimeOfDay(L"Evening"), TimeOfDay::Evening);
    EXPECT_EQ(ParseTimeOfDay(L"night"), TimeOfDay::Night);
    EXPECT_EQ(ThrownMessage([] { ParseTimeOfDay(L"AFTER NOON"); }), L"Tuntematon vuorokauden aika");

    EXPECT_EQ(ParseDifficulty(L"easy"), Difficulty::Easy);
    EXPECT_EQ(ParseDifficulty(L"Medium"), Difficulty::Medium);
    EXPECT_EQ(ParseDifficulty(L"HARD "), Difficulty::Hard);
    EXPECT_EQ(ThrownMessage([] { ParseDifficulty(L"EXPERT"); }), L"Tuntematon vaikeustaso");
}

// Unlike competition tokens, ice tokens keep their one inner blank. A double blank, a tab, no
// blank or the first word alone all throw.
TEST(EnumerationsTest, IceTokensKeepTheirInnerBlank) {
    EXPECT_EQ(ParseIceType(L"NORMAL ICE"), IceType::Normal);
    EXPECT_EQ(ParseIceType(L" normal ice "), IceType::Normal);
    EXPECT_EQ(ParseIceType(L"Slippery Ice"), IceType::Slippery);
    for (const wchar_t* token : {L"NORMAL  ICE", L"NORMALICE", L"NORMAL\tICE", L"NORMAL"})
        EXPECT_EQ(ThrownMessage([&] { ParseIceType(token); }), L"Tuntematon jään tyyppi") << token;
}

TEST(EnumerationsTest, DisplayNames) {
    // EXPECT_STREQ compares the texts. The Unknown cases use EXPECT_EQ because DisplayName returns
    // nullptr for them, which a caller must check before printing.
    EXPECT_STREQ(DisplayName(GameType::Practice), L"Harjoittelu");
    EXPECT_STREQ(DisplayName(GameType::Cup), L"Lyhyt turnaus");
    EXPECT_STREQ(DisplayName(GameType::LanServer), L"Verkkopeli (hosti)");
    EXPECT_EQ(DisplayName(GameType::Unknown), nullptr);

    // Indexed by CompetitionType value, in the same order as the tokens of the parsing test above.
    const wchar_t* const competitionNames[] = {
        L"Normaali", L"Kappalemäärä", L"Kaikki lajit", L"Kaikki lajit, kpl", L"Suurin kala", L"Eniten lajeja",
        L"Vain pasuri", L"Vain pasuri, kpl", L"Vain kiiski", L"Vain kiiski, kpl", L"Vain ahven", L"Vain ahven, kpl",
        L"Kirjo ja taimen", L"Kirjo ja taimen, kpl", L"Vain hauki", L"Isoin hauki", L"Vain kuha", L"Isoin kuha",
        L"Vain särkikalat", L"Vain särkikalat, kpl", L"Isoin särkikala", L"Kolme suurinta kalaa",
        L"Viisi suurinta kalaa", L"Vain made", L"Vain made, kpl", L"Harjoittelu",
    };
    for (int value = 0; value < 26; ++value)
        EXPECT_STREQ(DisplayName(static_cast<CompetitionType>(value)), competitionNames[value]) << value;
    EXPECT_EQ(DisplayName(CompetitionType::Unknown), nullptr);

    EXPECT_STREQ(DisplayName(Season::Spring), L"Kevät");
    EXPECT_EQ(DisplayName(Season::Unknown), nullptr);
    EXPECT_STREQ(DisplayName(TimeOfDay::Day), L"Päivä");
    EXPECT_STREQ(DisplayName(TimeOfDay::Night), L"Yö");
    EXPECT_EQ(DisplayName(TimeOfDay::Unknown), nullptr);
    EXPECT_STREQ(DisplayName(Difficulty::Medium), L"Keskivaikea");
    EXPECT_EQ(DisplayName(Difficulty::Unknown), nullptr);
    EXPECT_STREQ(DisplayName(IceType::Slippery), L"Peilijää");
    EXPECT_EQ(DisplayName(IceType::Unknown), nullptr);
    EXPECT_STREQ(DisplayName(EndStatus::Aborted), L"Keskeytetty");
    // EndStatus::Normal shares its text with CompetitionType::Normal.
    EXPECT_STREQ(DisplayName(EndStatus::Normal), L"Normaali");
}

}  // namespace
}  // namespace norvalo
