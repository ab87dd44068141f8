#include "teamplay/TeamPlay.h"

#include <gtest/gtest.h>

#include "platform/TextCase.h"
#include "support/CompetitionBuilder.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using test::CompetitionBuilder;
using Type = CompetitionType;

class TeamPlayTest : public ::testing::Test {
protected:
    TeamPlayTest() {
        settings.SetTeamNames({L"A", L"B", L"C", L"D"});
        settings.SetPlacingPoints({10, 8, 6});
        settings.SetFishPoints({});
        settings.SetPointCount(4);
    }

    const CTeamPlayer* Player(const std::wstring& name) const {
        for (const CTeamPlayer* player : teamPlay.Players().Items())
            if (player->Name() == name) return player;
        return nullptr;
    }
    int Points(const std::wstring& name) const {
        const CTeamPlayer* player = Player(name);
        return player ? player->results.TotalAllPoints() : 0;
    }
    const CTeam* Team(const std::wstring& name) const { return teamPlay.Teams().Find(ToLower(name)); }
    // Four clans, two of them level on 400 g with different biggest fish.
    void PlayFourClans() {
        auto& game = games.Game();
        games.Result(game, L"[A]a", 500, 100);
        games.Result(game, L"[B]b", 400, 200);
        games.Result(game, L"[C]c", 400, 300);
        games.Result(game, L"[D]d", 300, 100);
        teamPlay.AddCompetition(&game);
    }
    std::vector<std::wstring> TeamOrder() const {
        std::vector<std::wstring> names;
        for (const auto& team : teamPlay.Teams().Items()) names.push_back(team->name);
        return names;
    }
    std::vector<std::wstring> ScoreboardOrder() const {
        std::vector<std::wstring> names;
        for (const CTeamPlayer* player : teamPlay.Players().Items()) names.push_back(player->Name());
        return names;
    }

    CTeamPlaySettings settings;
    CTeamPlay teamPlay{&settings};
    CompetitionBuilder games;
};

TEST_F(TeamPlayTest, EqualResultsShareAPlaceAndTheNextGroupStartsAfterThem) {
    PlayFourClans();
    EXPECT_EQ(Points(L"a"), 10);
    EXPECT_EQ(Points(L"b"), 8);
    EXPECT_EQ(Points(L"c"), 8);
    EXPECT_EQ(Points(L"d"), 0);
    // The weight has no table: every result with a catch counts.
    ASSERT_NE(Player(L"d"), nullptr);
    EXPECT_EQ(Player(L"d")->results.TotalWeight(), 300);
}

// A table with repeated values pays each place what the table lists at that place.
TEST_F(TeamPlayTest, RepeatedTableValuesAreAwardedAtTheirPlaces) {
    struct Case {
        std::vector<unsigned> placing;
        std::vector<unsigned> fish;
        int a, b, c, d;  // total points of the four players
    };
    // Weights 500, 450, 400, 300 with biggest fish 100, 200, 300, 400.
    const Case cases[] = {
        {{10, 8, 8, 6}, {}, 10, 8, 8, 6},
        {{5, 5, 5, 5}, {}, 5, 5, 5, 5},
        {{10, 8, 8, 6}, {2, 2, 1}, 10, 8 + 1, 8 + 2, 6 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.placing) + " / " + testing::PrintToString(c.fish));
        settings.SetPlacingPoints(c.placing);
        settings.SetFishPoints(c.fish);
        teamPlay.Clear();
        auto& game = games.Game();
        games.Result(game, L"[A]a", 500, 100);
        games.Result(game, L"[B]b", 450, 200);
        games.Result(game, L"[C]c", 400, 300);
        games.Result(game, L"[D]d", 300, 400);
        teamPlay.AddCompetition(&game);
        EXPECT_EQ(Points(L"a"), c.a);
        EXPECT_EQ(Points(L"b"), c.b);
        EXPECT_EQ(Points(L"c"), c.c);
        EXPECT_EQ(Points(L"d"), c.d);
    }
}

TEST_F(TeamPlayTest, TieBreakGivesTheLargerFishTheBetterPlace) {
    settings.SetDeuceLargestFish(true);
    PlayFourClans();
    EXPECT_EQ(Points(L"a"), 10);
    EXPECT_EQ(Points(L"c"), 8);
    EXPECT_EQ(Points(L"b"), 6);
    EXPECT_EQ(Points(L"d"), 0);
}

TEST_F(TeamPlayTest, EqualResultsAndFishGoByTheLargerPlaceNumberUnderTheTieBreak) {
    settings.SetDeuceLargestFish(true);
    auto& game = games.Game();
    games.Result(game, L"[A]a", 400, 200);
    games.Result(game, L"[B]b", 400, 200);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Points(L"b"), 10);
    EXPECT_EQ(Points(L"a"), 8);
}

struct TeamLimitCase {
    bool tieBreak;
    int third;
    int otherTeam;
};
void PrintTo(const TeamLimitCase& c, std::ostream* out) { *out << (c.tieBreak ? "tie-break" : "shared places"); }

class TeamLimitTest : public TeamPlayTest, public ::testing::WithParamInterface<TeamLimitCase> {};

TEST_P(TeamLimitTest, OnlyThePointCountOfATeamScores) {
    settings.SetPlacingPoints({10, 8, 6, 4});
    settings.SetPointCount(2);
    settings.SetDeuceLargestFish(GetParam().tieBreak);
    auto& game = games.Game();
    games.Result(game, L"[A]x", 500, 100);
    games.Result(game, L"[A]y", 400, 100);
    games.Result(game, L"[A]z", 300, 100);
    games.Result(game, L"[B]w", 200, 100);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Points(L"x"), 10);
    EXPECT_EQ(Points(L"y"), 8);
    EXPECT_EQ(Points(L"z"), GetParam().third);
    EXPECT_EQ(Points(L"w"), GetParam().otherTeam);
    // The member over the limit gets no weight either, so no team player is made of it.
    EXPECT_EQ(Player(L"z"), nullptr);
    EXPECT_EQ(Team(L"A")->results.TotalWeight(), 900);
}

INSTANTIATE_TEST_SUITE_P(Rules, TeamLimitTest,
                         ::testing::Values(TeamLimitCase{false, 0, 4}, TeamLimitCase{true, 0, 6}));

TEST_F(TeamPlayTest, PointCountZeroStillLetsTheFirstPlayerOfEachTeamScore) {
    settings.SetPointCount(0);
    auto& game = games.Game();
    games.Result(game, L"[A]x", 500, 100);
    games.Result(game, L"[A]y", 400, 100);
    games.Result(game, L"[B]w", 300, 100);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Points(L"x"), 10);
    EXPECT_EQ(Points(L"y"), 0);
    EXPECT_EQ(Points(L"w"), 6);
}

TEST_F(TeamPlayTest, ZeroResultGetsNothingButItsTeamGetsARecord) {
    auto& game = games.Game();
    games.Result(game, L"[A]a", 500, 100);
    games.Result(game, L"[B]b", 0, {});
    teamPlay.AddCompetition(&game);
    const CTeam* b = Team(L"B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->results.Records().size(), 1u);
    EXPECT_EQ(b->players.size(), 0u);
    EXPECT_EQ(Player(L"b"), nullptr);
}

// A disqualified result scores nothing, however big its catch: its team gets a record for the game
// and nothing else.
TEST_F(TeamPlayTest, DisqualifiedResultsScoreNothing) {
    settings.SetFishPoints({3, 2, 1});
    auto& game = games.Game();
    games.Result(game, L"[B]b", 500, 300);
    games.Result(game, L"[C]c", 400, 200);
    games.Result(game, L"[A]a", 900, 800, /*disqualified=*/true);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Player(L"a"), nullptr);
    const CTeam* a = Team(L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->results.Records().size(), 1u);
    EXPECT_EQ(a->results.TotalAllPoints(), 0);
    EXPECT_EQ(a->results.TotalWeight(), 0);
    EXPECT_EQ(Player(L"b")->results.TotalPoints(), 10);
    EXPECT_EQ(Player(L"b")->results.TotalFishPoints(), 3);
    EXPECT_EQ(Player(L"c")->results.TotalPoints(), 8);
    EXPECT_EQ(Player(L"c")->results.TotalFishPoints(), 2);
    // A team whose only player was disqualified has nobody in the game and sorts last.
    EXPECT_EQ(TeamOrder(), (std::vector<std::wstring>{L"B", L"C", L"A"}));
}

TEST_F(TeamPlayTest, DisqualifiedPlayerStillTookPartInTheGame) {
    auto& first = games.Game();
    games.Result(first, L"[A]a", 500, 100);
    teamPlay.AddCompetition(&first);
    auto& second = games.Game();
    games.Result(second, L"[B]b", 500, 100);
    games.Result(second, L"[A]a", 900, 800, /*disqualified=*/true);
    teamPlay.AddCompetition(&second);
    EXPECT_EQ(Player(L"a")->missedGames, 0);
    EXPECT_EQ(Player(L"a")->results.TotalPoints(), 10);
}

TEST_F(TeamPlayTest, EmptyPlacingTableGivesNoPlacingPoints) {
    settings.SetPlacingPoints({});
    settings.SetFishPoints({5});
    auto& game = games.Game();
    games.Result(game, L"[A]a", 500, 300);
    games.Result(game, L"[B]b", 400, 200);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Player(L"a")->results.TotalPoints(), 0);
    EXPECT_EQ(Player(L"a")->results.TotalFishPoints(), 5);
    EXPECT_EQ(Player(L"b")->results.TotalAllPoints(), 0);
    EXPECT_EQ(Player(L"b")->results.TotalWeight(), 400);
}

TEST_F(TeamPlayTest, InactivePublicPlayerLeavesTheStandingsUnlessKept) {
    for (const bool keep : {false, true}) {
        CTeamPlaySettings rules;
        rules.SetPublicCompetition(true);
        rules.SetPlacingPoints({10, 8});
        rules.SetKeepInactivePlayers(keep);
        CTeamPlay play(&rules);
        CompetitionBuilder builder;
        auto& first = builder.Game();
        builder.Result(first, L"Leaver", 500, 100);
        builder.Result(first, L"Stayer", 400, 100);
        play.AddCompetition(&first);
        for (int missed = 1; missed <= 4; ++missed) {
            auto& game = builder.Game();
            builder.Result(game, L"Stayer", 400, 100);
            play.AddCompetition(&game);
            const CTeam* leaver = play.Teams().Find(L"leaver");
            if (missed <= 3 || keep) {
                ASSERT_NE(leaver, nullptr) << "missed " << missed << " keep " << keep;
                EXPECT_EQ(leaver->players.Items().front()->missedGames, missed);
                EXPECT_EQ(leaver->players.Items().front()->active, missed <= 3);
            } else {
                EXPECT_EQ(leaver, nullptr);
                EXPECT_EQ(play.Players().size(), 1u);
            }
        }
    }
}

TEST_F(TeamPlayTest, TeamWithNobodyInTheLatestGameSortsBelowTheOthers) {
    auto& first = games.Game();
    games.Result(first, L"[A]a", 900, 100);
    games.Result(first, L"[B]b", 100, 100);
    teamPlay.AddCompetition(&first);
    auto& second = games.Game();
    games.Result(second, L"[B]b", 100, 100);
    games.Result(second, L"[C]c", 50, 100);
    teamPlay.AddCompetition(&second);
    EXPECT_EQ(TeamOrder(), (std::vector<std::wstring>{L"B", L"C", L"A"}));
    EXPECT_EQ(ScoreboardOrder(), (std::vector<std::wstring>{L"b", L"c", L"a"}));
}

TEST_F(TeamPlayTest, TiesGoByNameOneWayForPointsAndTheOtherForWeight) {
    settings.SetTeamNames({L"Alfa", L"Beta"});
    settings.SetPlacingPoints({10, 10});
    for (const bool byPosition : {true, false}) {
        settings.SetCountByPosition(byPosition);
        teamPlay.Clear();
        auto& game = games.Game();
        games.Result(game, L"[Beta]bo", 400, 100);
        games.Result(game, L"[Alfa]al", 400, 100);
        teamPlay.AddCompetition(&game);
        EXPECT_EQ(TeamOrder(), byPosition ? (std::vector<std::wstring>{L"Alfa", L"Beta"})
                                          : (std::vector<std::wstring>{L"Beta", L"Alfa"}));
        // Players on equal values: Z to A whatever the measure.
        EXPECT_EQ(ScoreboardOrder(), (std::vector<std::wstring>{L"bo", L"al"}));
    }
}

TEST_F(TeamPlayTest, ClanTagFindsItsTeamIgnoringCaseAndNamesItAsThePlayerWritesIt) {
    settings.SetTeamNames({L"ICE", L"Äijät"});
    auto& game = games.Game();
    games.Result(game, L"[ice]a", 500, 100);
    games.Result(game, L"[ÄIJÄT]b", 400, 100);
    games.Result(game, L"[XYZ]c", 300, 100);
    games.Result(game, L"d", 200, 100);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(TeamOrder(), (std::vector<std::wstring>{L"ice", L"ÄIJÄT"}));
    EXPECT_EQ(Points(L"c"), 0);
    // Results without a team take no place: the team player after them gets the next value.
    EXPECT_EQ(Points(L"b"), 8);
}

// What a standings list shows, one line a team and a player, for comparing two counts.
std::vector<std::wstring> StandingsLines(const CTeamPlay& teamPlay) {
    std::vector<std::wstring> lines;
    for (const auto& team : teamPlay.Teams().Items())
        lines.push_back(team->name + L" " + std::to_wstring(team->results.TotalAllPoints()));
    for (const CTeamPlayer* player : teamPlay.Players().Items())
        lines.push_back(L"[" + player->clanTag + L"]" + player->Name() + L" " +
                        std::to_wstring(player->results.TotalAllPoints()) + L" missed " +
                        std::to_wstring(player->missedGames));
    return lines;
}

// Mörkö plays for A, then without a tag, then for B. Counted game by game as the evening goes
// and counted again afterwards, the standings are the same: each game counts for the tag written
// in it, and a game played for another team is a game missed for the first one.
TEST_F(TeamPlayTest, AGameCountsForTheClanTagWrittenInItWhenCountedLiveAndAgainAfterwards) {
    const std::vector<std::wstring> morko = {L"[A]Mörkö", L"Mörkö", L"[B]Mörkö"};
    for (const std::wstring& name : morko) {
        auto& game = games.Game();
        games.Result(game, name, 500, 100);
        games.Result(game, L"[B]b", 400, 100);
        games.Result(game, L"[C]c", 300, 100);
        teamPlay.AddCompetition(&game);
    }
    const std::vector<std::wstring> live = StandingsLines(teamPlay);
    EXPECT_EQ(live, (std::vector<std::wstring>{L"B 36", L"C 20", L"A 10", L"[B]b 26 missed 0", L"[C]c 20 missed 0",
                                               L"[B]Mörkö 10 missed 0", L"[A]Mörkö 10 missed 2"}))
        << "A keeps the game Mörkö played for it";

    CTeamPlay recount{&settings};
    for (CCompetition* game : games.Games()) recount.AddCompetition(game);
    EXPECT_EQ(StandingsLines(recount), live);
    EXPECT_EQ(Team(L"A")->players.Items().front()->missedGames, 2);
}

TEST_F(TeamPlayTest, InternalCompetitionCountsTheFirstTeamsMembersAsTeamsOfTheirOwn) {
    settings.SetInternalCompetition(true);
    settings.SetTeamNames({L"ICE", L"B"});
    auto& game = games.Game();
    games.Result(game, L"[ICE]Eka", 500, 100);
    games.Result(game, L"[B]Toka", 450, 100);
    games.Result(game, L"[ice]Kolmas", 400, 100);
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(TeamOrder(), (std::vector<std::wstring>{L"Eka", L"Kolmas"}));
    EXPECT_EQ(Points(L"Kolmas"), 8);
}

TEST_F(TeamPlayTest, LatestGainsTimesAndListenersFollowEachGame) {
    struct Counter : ITeamPlayListener {
        int updates = 0;
        void OnTeamPlayUpdated() override { ++updates; }
    } listener;
    teamPlay.AddListener(&listener);
    settings.SetFishPoints({2});
    auto& first = games.Game(Type::Normal, 30);
    games.Result(first, L"[A]a", 500, 300);
    games.Result(first, L"[B]b", 400, 100);
    teamPlay.AddCompetition(&first);
    auto& second = games.Game(Type::Normal, 90);
    games.Result(second, L"[B]b", 700, 400);
    games.Result(second, L"[A]a", 200, 100);
    teamPlay.AddCompetition(&second);

    const CTeam* a = Team(L"A");
    EXPECT_EQ(a->results.TotalPoints(), 18);
    EXPECT_EQ(a->results.latestPoints, 8);
    EXPECT_EQ(a->results.latestFishPoints, 0);
    EXPECT_EQ(a->results.latestWeight, 200);
    EXPECT_EQ(Team(L"B")->results.latestFishPoints, 2);
    EXPECT_EQ(Player(L"a")->results.Records().size(), 2u);
    EXPECT_EQ(Player(L"a")->results.Records()[0]->gamePoints, 10);
    EXPECT_EQ(Player(L"a")->results.Records()[1]->totalWeight, 700);

    ASSERT_TRUE(teamPlay.StartTime() && teamPlay.EndTime());
    EXPECT_EQ(*teamPlay.StartTime(), first.startTime.ToSerialSeconds());
    EXPECT_EQ(*teamPlay.EndTime(), second.startTime.ToSerialSeconds() + 90 * 60);
    EXPECT_EQ(teamPlay.DurationSeconds(), 3600 + 90 * 60);
    EXPECT_EQ(teamPlay.Competitions().size(), 2u);
    EXPECT_EQ(listener.updates, 2);

    teamPlay.Clear();
    EXPECT_FALSE(teamPlay.StartTime());
    EXPECT_EQ(teamPlay.DurationSeconds(), 0);
    EXPECT_EQ(teamPlay.Teams().size(), 0u);
    EXPECT_EQ(teamPlay.Players().size(), 0u);
}

TEST_F(TeamPlayTest, GameWithoutTeamPlayersStillMovesTheClockAndMissedGames) {
    auto& first = games.Game();
    games.Result(first, L"[A]a", 500, 100);
    teamPlay.AddCompetition(&first);
    auto& second = games.Game(Type::Normal, 60);
    games.Result(second, L"[X]x", 500, 100);
    teamPlay.AddCompetition(&second);
    EXPECT_EQ(Player(L"a")->missedGames, 1);
    EXPECT_EQ(teamPlay.Competitions().size(), 2u);
    EXPECT_EQ(teamPlay.DurationSeconds(), 3600 + 3600);
}

// What the standings count of a result, by the competition's type.
struct ValueCase {
    Type type;
    int weight;
    int largestFish;
};

TEST(TeamPlayValueTest, WeightAndLargestFishFollowTheCompetitionType) {
    CompetitionBuilder games;
    const std::vector<test::Catch> catches = {
        {L"kiiski", 3, 300, 150}, {L"ahven", 2, 500, 400},  {L"taimen", 1, 2000, 2000}, {L"kirjolohi", 1, 1500, 1500},
        {L"särki", 4, 800, 250},  {L"lahna", 1, 1200, 1200}, {L"hauki", 1, 3000, 3000}, {L"made", 1, 900, 900},
        {L"Kuha", 1, 1100, 1100},
    };
    const int all = 300 + 500 + 2000 + 1500 + 800 + 1200 + 3000 + 900 + 1100;
    const ValueCase cases[] = {
        {Type::Normal, 77, 3000},
        {Type::Quantity, all - 300, 3000},
        {Type::AllSpeciesQuantity, all, 3000},
        {Type::BiggestFish, all, 77},
        {Type::OnlyRuffeQuantity, 300, 150},
        {Type::OnlyPerchQuantity, 500, 400},
        {Type::OnlyTroutQuantity, 3500, 2000},
        {Type::BiggestPike, 3000, 3000},
        // Single species are named exactly: "Kuha" is not "kuha".
        {Type::BiggestZander, 0, 0},
        {Type::CarpFamilyFishQuantity, 2000, 1200},
        {Type::CarpFamilyFish, 77, 0},
        {Type::OnlyBurbotQuantity, 900, 0},
        {Type::OnlyBurbot, 77, 900},
        {Type::Practice, 0, 0},
    };
    for (const auto& c : cases) {
        auto& game = games.Game(c.type);
        const CLogResult& result = games.Result(game, L"[A]a", 77, catches);
        EXPECT_EQ(TeamPlayWeight(result), c.weight) << "type " << static_cast<int>(c.type);
        EXPECT_EQ(LargestFish(result), c.largestFish) << "type " << static_cast<int>(c.type);
    }
}

// The game's counters wrap: a biggest fish logged as a negative number is still the catch's
// biggest fish (below every real one), not a species the player did not catch.
TEST_F(TeamPlayTest, NegativeBiggestFishStillRanksForFishPoints) {
    settings.SetFishPoints({3, 2, 1});
    auto& game = games.Game(Type::OnlySilverBreamQuantity);
    games.Result(game, L"[A]a", 5, {{L"pasuri", 5, 300, 60}});
    games.Result(game, L"[B]b", 4, {{L"pasuri", 4, 200, -227}});
    teamPlay.AddCompetition(&game);
    EXPECT_EQ(Player(L"a")->results.TotalFishPoints(), 3);
    EXPECT_EQ(Player(L"b")->results.TotalFishPoints(), 2);
    // Among a group of species, each species not caught counts as 0 and outweighs it.
    auto& carp = games.Game(Type::BiggestCarpFamilyFish);
    EXPECT_EQ(LargestFish(games.Result(carp, L"[A]a", 5, {{L"särki", 5, 300, -220}})), 0);
    auto& any = games.Game(Type::AllSpecies);
    EXPECT_EQ(LargestFish(games.Result(any, L"[A]a", 5, {{L"särki", 5, 300, -220}})), -220);
}

}  // namespace
}  // namespace norvalo
