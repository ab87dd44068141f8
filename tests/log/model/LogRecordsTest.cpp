// The records of a parse run and their collections.
#include "log/model/LogRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log/model/LogException.h"

namespace norvalo {
namespace {

using testing::ElementsAre;

// The country collection and player registry own the players. The competition's results list is
// what the tests exercise.
class ResultsTest : public testing::Test {
protected:
    // No clan tag and the empty-tag country, so repeated calls with any letter case of a name
    // return the same registry player.
    CPlayer* Player(const std::wstring& name) { return registry_.GetOrAdd(name, L"", countries_.GetOrAdd(L"")); }

    // Names and places of the results in list order.
    std::vector<std::wstring> Order() const {
        std::vector<std::wstring> names;
        for (const auto& r : competition_.results.Results()) names.push_back(r->player->name + L":" + std::to_wstring(r->place));
        return names;
    }

    CCountryCollection countries_;
    CPlayerCollection registry_;
    // No game, no lake and a default start time; the results tests need none of them.
    CCompetition competition_{nullptr, nullptr, DateTime{}};
};

TEST_F(ResultsTest, AddCreatesOneResultPerPlayer) {
    auto& results = competition_.results;
    CLogResult* pekka = results.Add(&competition_, Player(L"Pekka"), 1, 1234, false, false, 40);
    ASSERT_NE(pekka, nullptr);
    EXPECT_EQ(pekka->player->name, L"Pekka");
    EXPECT_EQ(pekka->place, 1);
    EXPECT_EQ(pekka->weight, 1234);
    EXPECT_EQ(pekka->position, 40);
    EXPECT_EQ(pekka->competition, &competition_);
    EXPECT_FALSE(pekka->isLocal);
    EXPECT_FALSE(pekka->disqualified);

    // The same player again (any letter case) returns the first result unchanged.
    CLogResult* again = results.Add(&competition_, Player(L"PEKKA"), 7, 99, false, true, 45);
    // The second Add's place, weight and disqualified flag are all ignored.
    EXPECT_EQ(again, pekka);
    EXPECT_EQ(pekka->place, 1);
    EXPECT_EQ(pekka->weight, 1234);
    EXPECT_FALSE(pekka->disqualified);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results.Find(L"pekka"), pekka);
    // Find compares the given key as it is, without lower-casing it, so the capitalised name
    // misses.
    EXPECT_EQ(results.Find(L"Pekka"), nullptr);  // keys are lower-cased names
}

// Each tag a name is written with gets a number of its own for the results written so; a made-up
// log with hundreds of tags for one name stops numbering new ones instead of slowing every line.
TEST(PlayerTagsTest, EveryTagWrittenKeepsItsNumberAndText) {
    CPlayer player(L"Mörkö", L"", nullptr);
    // The empty tag always gets 0, meaning no tag; real tags are numbered from 1 in the order they
    // are first written.
    EXPECT_EQ(player.TagWritten(L""), 0);
    const std::uint16_t kairat = player.TagWritten(L"Kairat");
    const std::uint16_t pp = player.TagWritten(L"PP");
    EXPECT_EQ(player.TagWritten(L"Kairat"), kairat);
    EXPECT_NE(player.TagWritten(L"kairat"), kairat) << "the tag as written, letter case too";
    EXPECT_EQ(player.TagNumbered(kairat), L"Kairat");
    EXPECT_EQ(player.TagNumbered(pp), L"PP");
    EXPECT_EQ(player.TagNumbered(0), L"");

    // Writes twice the table's size of new tags. Once the table is full, later tags get 0 instead
    // of a number.
    for (int i = 0; i < 2 * CPlayer::kMaxTagsWritten; ++i) player.TagWritten(L"T" + std::to_wstring(i));
    EXPECT_EQ(player.TagWritten(L"one too many"), 0);
    // Kairat got 1, PP 2 and kairat 3, so T0 got 4 and Ti got i+4. Number kMaxTagsWritten
    // therefore holds T(kMaxTagsWritten−4).
    EXPECT_EQ(player.TagNumbered(CPlayer::kMaxTagsWritten), L"T" + std::to_wstring(CPlayer::kMaxTagsWritten - 4));
    // Tags numbered before the table filled keep their numbers.
    EXPECT_EQ(player.TagNumbered(kairat), L"Kairat");
}

// Small competitions are searched through the list, large ones through an index made once they
// grow past a dozen and a half players; finding and the one-result-per-player rule hold at every
// size across that change, and a competition's players are its results' players.
TEST_F(ResultsTest, EveryPlayerIsFoundOnceAtAnySize) {
    // The sizes sit on both sides of the point where the index replaces the list search, so each
    // check runs under both lookups.
    for (const int count : {1, 2, 16, 17, 18, 40}) {
        CCompetition competition{nullptr, nullptr, DateTime{}};
        auto& results = competition.results;
        std::vector<CLogResult*> made;
        // Names in descending order, so that the index cannot take the list order for key order.
        for (int i = count; i-- > 0;) made.push_back(results.Add(&competition, Player(L"P" + std::to_wstring(i)), 1, i, false, false, i));
        for (int i = 0; i < count; ++i) {
            const std::wstring key = L"p" + std::to_wstring(i);
            // made is in creation order, highest number first, so player i sits at
            // made[count-1-i]; for count 17 and i 0 that is made[16].
            CLogResult* expected = made[count - 1 - i];
            EXPECT_EQ(results.Find(key), expected) << count << " " << i;
            // Adding again with another place returns the existing result and adds nothing,
            // whether the lookup uses the list or the index.
            EXPECT_EQ(results.Add(&competition, Player(L"P" + std::to_wstring(i)), 2, 0, false, false, 99), expected);
            // Adding a result also lists its player in competition.players under the same key.
            EXPECT_EQ(competition.players.Find(key), expected->player);
        }
        // "p" followed by count is one past the last number added, so it must miss.
        EXPECT_EQ(results.Find(L"p" + std::to_wstring(count)), nullptr) << count;
        EXPECT_EQ(competition.players.Find(L"missing"), nullptr) << count;
        EXPECT_EQ(results.size(), static_cast<size_t>(count));
        ASSERT_EQ(competition.players.size(), static_cast<size_t>(count));
        // Every place is 1, so sorting leaves the order unchanged. The index must still find each
        // result afterwards.
        results.SortAndRenumber();
        for (int i = 0; i < count; ++i) EXPECT_EQ(results.Find(L"p" + std::to_wstring(i)), made[count - 1 - i]) << count;
        const std::vector<CPlayer*> players = competition.players.Players();
        // competition.players is in the same order as the results list, entry for entry.
        for (size_t i = 0; i < players.size(); ++i) EXPECT_EQ(players[i], results.Results()[i]->player);
    }
}

// isLocal marks the local player's result. results.localResult records at most one such result.
TEST_F(ResultsTest, LocalMark) {
    auto& results = competition_.results;
    CLogResult* matti = results.Add(&competition_, Player(L"Matti"), 2, 500, false, false, 2);
    // Adding with isLocal false records no local result.
    EXPECT_EQ(results.localResult, nullptr);
    // An existing result takes the mark when none is recorded yet.
    EXPECT_EQ(results.Add(&competition_, Player(L"Matti"), 2, 500, true, false, 3), matti);
    EXPECT_TRUE(matti->isLocal);
    EXPECT_EQ(results.localResult, matti);

    // A second local result throws and adds nothing.
    try {
        // Throws before the result is created, so the list stays at one entry and the recorded
        // mark stays with Matti.
        results.Add(&competition_, Player(L"Pekka"), 1, 900, true, false, 4);
        FAIL() << "a second local mark was accepted";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.Message(), L"A local player results already exists (duplicate local mark in results?)");
    }
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results.localResult, matti);

    // Another existing player marked local is returned as it is; the recorded mark stays.
    CLogResult* pekka = results.Add(&competition_, Player(L"Pekka"), 1, 900, false, false, 5);
    EXPECT_EQ(results.Add(&competition_, Player(L"pekka"), 1, 900, true, false, 6), pekka);
    EXPECT_FALSE(pekka->isLocal);
    EXPECT_EQ(results.localResult, matti);
}

// Results that are not disqualified come first by ascending place, then disqualified ones by name
// with case ignored. Places are then renumbered from 1 in the new order.
TEST_F(ResultsTest, SortPutsPlacesFirstThenDisqualifiedByNameIgnoringCase) {
    auto& results = competition_.results;
    results.Add(&competition_, Player(L"Bertta"), 1, 10, false, true, 1);
    results.Add(&competition_, Player(L"Cecilia"), 2, 300, false, false, 2);
    results.Add(&competition_, Player(L"anna"), 3, 20, false, true, 3);
    results.Add(&competition_, Player(L"Daniel"), 1, 400, false, false, 4);
    results.Add(&competition_, Player(L"Äijä"), 4, 20, false, true, 5);
    results.Add(&competition_, Player(L"zorro"), 5, 20, false, true, 6);
    results.SortAndRenumber();
    // ä (E4) comes after z in code units once both are lower case.
    EXPECT_THAT(Order(), ElementsAre(L"Daniel:1", L"Cecilia:2", L"anna:3", L"Bertta:4", L"zorro:5", L"Äijä:6"));
    // After sorting, place holds the new number; anna lands third.
    EXPECT_EQ(results.Find(L"anna")->place, 3);
}

// Eighteen results share place 2 and are sorted past the size where the index is used. The sort
// must keep them in insertion order, not by name or key.
TEST_F(ResultsTest, EqualPlacesKeepTheirListOrder) {
    auto& results = competition_.results;
    for (const wchar_t* name : {L"Eero", L"Aapo", L"Oona", L"Iida", L"Uuno", L"Bea", L"Cid", L"Dan", L"Fia",
                                L"Gus", L"Hal", L"Jan", L"Kai", L"Leo", L"Max", L"Ned", L"Pia", L"Rob"})
        results.Add(&competition_, Player(name), 2, 0, false, false, 0);
    // Added last with place 1, so it must move to the front.
    results.Add(&competition_, Player(L"Ykkönen"), 1, 0, false, false, 0);
    results.SortAndRenumber();
    EXPECT_THAT(Order(), ElementsAre(L"Ykkönen:1", L"Eero:2", L"Aapo:3", L"Oona:4", L"Iida:5", L"Uuno:6", L"Bea:7",
                                     L"Cid:8", L"Dan:9", L"Fia:10", L"Gus:11", L"Hal:12", L"Jan:13", L"Kai:14",
                                     L"Leo:15", L"Max:16", L"Ned:17", L"Pia:18", L"Rob:19"));
}

TEST_F(ResultsTest, SpeciesItemsAndTheBiggestFish) {
    CFishCollection fishes;
    CFish* ahven = fishes.FindOrAdd(L"Ahven", L"", true);
    CFish* hauki = fishes.FindOrAdd(L"Hauki", L"", true);
    CFish* lahna = fishes.FindOrAdd(L"Lahna", L"", true);
    CLogResult* pekka = competition_.results.Add(&competition_, Player(L"Pekka"), 1, 1234, false, false, 1);
    CLogResult* matti = competition_.results.Add(&competition_, Player(L"Matti"), 2, 1000, false, false, 2);

    auto& items = pekka->items;
    // Arguments after the result and fish are count, total weight, biggest fish and log position.
    CLogResultItem* first = items.Add(pekka, ahven, 3, 450, 200, 10);
    EXPECT_EQ(first->fish, ahven);
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(first->totalWeight, 450);
    EXPECT_EQ(first->biggest, 200);
    EXPECT_EQ(first->result, pekka);
    EXPECT_EQ(first->position, 10);
    // The first item becomes the biggest item.
    EXPECT_EQ(items.biggestItem, first);
    // A tie leaves the earlier item; a bigger fish takes over.
    items.Add(pekka, lahna, 1, 200, 200, 11);
    EXPECT_EQ(items.biggestItem, first);
    CLogResultItem* pike = items.Add(pekka, hauki, 1, 584, 584, 12);
    EXPECT_EQ(items.biggestItem, pike);
    // Items are found by the species' lower-cased key.
    EXPECT_EQ(items.Find(L"hauki"), pike);

    try {
        // The duplicate throws with the fish's title and uses the given position (13) as the
        // exception's line number. The item is not added.
        items.Add(pekka, ahven, 1, 100, 100, 13);
        FAIL() << "the same species was accepted twice";
    } catch (const CLogException& e) {
        EXPECT_EQ(e.Message(), L"The specified species already exists in player results: Ahven");
        EXPECT_EQ(e.LineNumber(), 13);
    }
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(items.Find(L"ahven"), first);

    // The same species under another player is fine.
    EXPECT_NE(matti->items.Add(matti, ahven, 2, 300, 180, 14), nullptr);
}

// One player exists per lower-cased name and keeps the spelling first given. Each GetOrAdd
// overwrites the clan tag with the latest one, even with an empty tag.
TEST(PlayerCollectionTest, SameLowerCasedNameIsOnePlayerWithTheLatestClanTag) {
    CCountryCollection countries;
    CPlayerCollection registry;
    CCountry* fi = countries.GetOrAdd(L"FI");
    CPlayer* tagged = registry.GetOrAdd(L"Pekka", L"ABC", fi);
    EXPECT_EQ(tagged->name, L"Pekka");
    EXPECT_EQ(tagged->key, L"pekka");
    EXPECT_EQ(tagged->clanTag, L"ABC");
    EXPECT_EQ(tagged->country, fi);

    CPlayer* untagged = registry.GetOrAdd(L"PEKKA", L"", countries.GetOrAdd(L""));
    EXPECT_EQ(untagged, tagged);
    EXPECT_EQ(tagged->clanTag, L"");
    EXPECT_EQ(tagged->name, L"Pekka");

    // Lower-casing covers Ä too, so the key is äijä.
    CPlayer* aija = registry.GetOrAdd(L"ÄIJÄ", L"", fi);
    EXPECT_EQ(aija->key, L"äijä");
    EXPECT_EQ(registry.GetOrAdd(L"äijä", L"X", fi), aija);
    EXPECT_EQ(registry.size(), 2u);
    EXPECT_EQ(registry.Find(L"äijä"), aija);
}

// A competition's player list holds registry players without owning them. Adding the same pointer
// twice keeps one entry.
TEST(PlayerCollectionTest, CompetitionListRefersToRegistryPlayersOnce) {
    CPlayerCollection registry;
    CPlayer* pekka = registry.GetOrAdd(L"Pekka", L"", nullptr);
    {
        CPlayerCollection players;
        players.Add(pekka);
        players.Add(pekka);
        EXPECT_EQ(players.size(), 1u);
        players.Clear();
        EXPECT_EQ(players.size(), 0u);
    }
    // Clearing or destroying the non-owning list leaves the registry's player alone.
    EXPECT_EQ(registry.Find(L"pekka"), pekka);
    EXPECT_EQ(pekka->name, L"Pekka");
    // Only the registry's Clear removes its players; afterwards Find misses.
    registry.Clear();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(registry.Find(L"pekka"), nullptr);
}

// Each thread asks for 50 names ten times over. A size of exactly 50 shows that concurrent
// GetOrAdd calls never create a duplicate player.
TEST(PlayerCollectionTest, ConcurrentAddsMakeOnePlayerPerName) {
    CPlayerCollection registry;
    auto add = [&registry] {
        for (int i = 0; i < 500; ++i) registry.GetOrAdd(L"Player" + std::to_wstring(i % 50), L"", nullptr);
    };
    std::thread a(add), b(add);
    a.join();
    b.join();
    EXPECT_EQ(registry.size(), 50u);
}

// Countries are keyed by the upper-cased tag, å included. Find upper-cases its argument too, so
// "Fi" finds FI, unlike results' Find, which takes the key as given.
TEST(CountryCollectionTest, CountriesAreKeyedByUpperCasedTag) {
    CCountryCollection countries;
    CCountry* fi = countries.GetOrAdd(L"fi");
    EXPECT_EQ(fi->name, L"fi");
    EXPECT_EQ(fi->key, L"FI");
    EXPECT_EQ(countries.GetOrAdd(L"FI"), fi);
    CCountry* aland = countries.GetOrAdd(L"åx");
    EXPECT_EQ(aland->key, L"ÅX");
    EXPECT_EQ(countries.GetOrAdd(L"ÅX"), aland);
    // The empty tag is a country of its own, the one Player() uses for players without a country.
    CCountry* none = countries.GetOrAdd(L"");
    EXPECT_EQ(none->name, L"");
    EXPECT_EQ(countries.size(), 3u);
    EXPECT_EQ(countries.Find(L"Fi"), fi);
}

TEST(PlayerEntryListTest, JoinedIgnoringCaseKeepsTheAddressAnythingElseIsLeft) {
    CPlayerEntryList entries;
    // "JOINED" in any letter case makes a Joined entry that keeps its address.
    CPlayerEntry* joined = entries.Add(L"Pekka", nullptr, L"JOINED", L"10.0.0.5", 7);
    EXPECT_EQ(joined->kind, CPlayerEntry::Joined);
    EXPECT_EQ(joined->address, L"10.0.0.5");
    EXPECT_EQ(joined->name, L"Pekka");
    EXPECT_EQ(joined->position, 7);
    // Any other word, such as "left" or "kicked", makes a Left entry and drops the address.
    // Entries stay in the order they were added.
    CPlayerEntry* left = entries.Add(L"Pekka", nullptr, L"left", L"10.0.0.5", 8);
    EXPECT_EQ(left->kind, CPlayerEntry::Left);
    EXPECT_EQ(left->address, L"");
    EXPECT_EQ(entries.Add(L"Matti", nullptr, L"kicked", L"", 9)->kind, CPlayerEntry::Left);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.Entries()[0], joined);
    EXPECT_EQ(entries.Entries()[1], left);
}

TEST(CompetitionTest, NewCompetitionHasUnknownValuesUntilTheStartDataIsRead) {
    CGame game;
    CLakeCollection lakes;
    CLake* lake = lakes.FindOrAdd(L"Iso järvi", true);
    const DateTime start{2011, 3, 12, 20, 14, 0};
    // Append receives the unique_ptr and returns the pointer it now holds, which is then the only
    // element of Items().
    CCompetition* competition = game.competitions.Append(std::make_unique<CCompetition>(&game, lake, start));
    EXPECT_EQ(competition->game, &game);
    EXPECT_EQ(competition->lake, lake);
    EXPECT_EQ(competition->startTime, start);
    // The game and the competition stay Aborted until an end is read.
    EXPECT_EQ(competition->status, EndStatus::Aborted);
    EXPECT_EQ(static_cast<int>(competition->gameType), 5);
    // 26 is just past the values 0 to 25 that ParseCompetitionType returns.
    EXPECT_EQ(static_cast<int>(competition->competitionType), 26);
    EXPECT_EQ(static_cast<int>(competition->season), 3);
    EXPECT_EQ(static_cast<int>(competition->timeOfDay), 4);
    EXPECT_EQ(static_cast<int>(competition->iceType), 2);
    EXPECT_EQ(static_cast<int>(competition->difficulty), 3);
    // The game date, the game's end time and its play minutes all start at zero, and there is no
    // biggest-fish result yet.
    EXPECT_TRUE(competition->gameDateTime.IsZero());
    EXPECT_EQ(competition->biggestFishResult, nullptr);
    EXPECT_EQ(game.status, EndStatus::Aborted);
    EXPECT_TRUE(game.endTime.IsZero());
    EXPECT_EQ(game.playMinutes, 0u);
    EXPECT_EQ(game.competitions.Items(), std::vector<CCompetition*>{competition});
}

}  // namespace
}  // namespace norvalo
