// The lake and species catalogs and the carp-family species list.
#include "log/model/Catalogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace norvalo {
namespace {

using testing::ElementsAre;

// Collects the display names in Entries() order, so a test can check both which lakes exist and
// the order they are kept in with a single ElementsAre.
std::vector<std::wstring> LakeNames(const CLakeCollection& lakes) {
    std::vector<std::wstring> names;
    for (const CLake* lake : lakes.Entries()) names.push_back(lake->name);
    return names;
}

// The second argument of FindOrAdd decides whether a miss is learned: false only looks the name
// up, while true appends a new entry whose key is the name lower-cased.
TEST(LakeCollectionTest, FindOrAddLearnsUnknownLakesAtTheEnd) {
    CLakeCollection lakes;
    // A lookup-only miss returns nullptr, adds nothing and leaves the changed flag clear.
    EXPECT_EQ(lakes.FindOrAdd(L"Iso järvi", false), nullptr);
    EXPECT_EQ(lakes.Count(), 0u);
    EXPECT_FALSE(lakes.IsChanged());

    CLake* iso = lakes.FindOrAdd(L"Iso järvi", true);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->name, L"Iso järvi");
    EXPECT_EQ(iso->key, L"iso järvi");
    EXPECT_TRUE(lakes.IsChanged());

    // The flag is reset here so that the next checks show a hit on an existing lake does not raise
    // it again, whatever letter case is asked for.
    lakes.SetChanged(false);
    // Another spelling of the same name maps to the first entry, which keeps its spelling.
    EXPECT_EQ(lakes.FindOrAdd(L"ISO JÄRVI", true), iso);
    EXPECT_EQ(lakes.FindOrAdd(L"iso järvi", false), iso);
    EXPECT_EQ(iso->name, L"Iso järvi");
    EXPECT_FALSE(lakes.IsChanged());

    // A name not seen before raises the flag again and is appended after "Iso järvi", not sorted
    // into place.
    lakes.FindOrAdd(L"Ahvenlampi", true);
    EXPECT_TRUE(lakes.IsChanged());
    EXPECT_THAT(LakeNames(lakes), ElementsAre(L"Iso järvi", L"Ahvenlampi"));
}

TEST(LakeCollectionTest, SortingByKeyUsesCodeUnitsAndClearsChanged) {
    CLakeCollection lakes;
    for (const wchar_t* name : {L"Vesijärvi", L"Ähtärinjärvi", L"aapajärvi", L"Iso järvi", L"Zeta"})
        lakes.FindOrAdd(name, true);
    lakes.SortByKey();
    EXPECT_FALSE(lakes.IsChanged());
    // Keys, not names, are compared: "Iso järvi" sorts after "aapajärvi" because its key starts
    // with 'i', and "ähtärinjärvi" comes last because ä (0xE4) is above 'z' in code units.
    EXPECT_THAT(LakeNames(lakes), ElementsAre(L"aapajärvi", L"Iso järvi", L"Vesijärvi", L"Zeta", L"Ähtärinjärvi"));
    // A lake learned afterwards goes to the end until the next sort.
    lakes.FindOrAdd(L"Bjärvi", true);
    EXPECT_EQ(LakeNames(lakes).back(), L"Bjärvi");
    EXPECT_TRUE(lakes.IsChanged());
}

// After Clear, a lookup-only call misses where it hit before, so no key survives the clear.
TEST(LakeCollectionTest, ClearEmptiesTheCatalog) {
    CLakeCollection lakes;
    lakes.FindOrAdd(L"Iso järvi", true);
    lakes.Clear();
    EXPECT_EQ(lakes.Count(), 0u);
    EXPECT_EQ(lakes.FindOrAdd(L"Iso järvi", false), nullptr);
}

TEST(FishCollectionTest, TitleIsTheGivenTitleOrTheLogName) {
    CFishCollection fishes;
    // An empty title falls back to the log name, and the key is the log name lower-cased.
    CFish* ahven = fishes.FindOrAdd(L"Ahven", L"", true);
    EXPECT_EQ(ahven->title, L"Ahven");
    EXPECT_EQ(ahven->logName, L"Ahven");
    EXPECT_EQ(ahven->key, L"ahven");

    CFish* trout = fishes.FindOrAdd(L"Kirjolohi", L"Kirjolohi (rainbow trout)", true);
    EXPECT_EQ(trout->title, L"Kirjolohi (rainbow trout)");
    EXPECT_EQ(trout->logName, L"Kirjolohi");
    EXPECT_EQ(trout->key, L"kirjolohi");

    // An existing species is found by any letter case and never changed.
    EXPECT_EQ(fishes.FindOrAdd(L"AHVEN", L"Perch", true), ahven);
    EXPECT_EQ(ahven->title, L"Ahven");
    EXPECT_EQ(ahven->logName, L"Ahven");
    // A lookup-only miss adds nothing, so the count at the end is 3: Ahven, Kirjolohi and the
    // Särki learned on the next line.
    EXPECT_EQ(fishes.FindOrAdd(L"SÄRKI", L"", false), nullptr);
    CFish* sarki = fishes.FindOrAdd(L"SÄRKI", L"", true);
    EXPECT_EQ(sarki->key, L"särki");
    EXPECT_EQ(fishes.FindOrAdd(L"särki", L"", false), sarki);
    EXPECT_EQ(fishes.Count(), 3u);
}

// Each thread asks for the same 40 names ten times over (i % 40 across 400 turns); a count of
// exactly 40 shows that concurrent FindOrAdd calls never add a species twice.
TEST(FishCollectionTest, ConcurrentLearningAddsEachSpeciesOnce) {
    CFishCollection fishes;
    auto learn = [&fishes] {
        for (int i = 0; i < 400; ++i) fishes.FindOrAdd(L"Laji" + std::to_wstring(i % 40), L"", true);
    };
    std::thread a(learn), b(learn);
    a.join();
    b.join();
    EXPECT_EQ(fishes.Count(), 40u);
}

TEST(CarpFamilyTest, ThirteenSpeciesInOrderEndedByAnEmptyText) {
    std::vector<std::wstring> names;
    // The array is ended by an empty string, so the loop stops at the first entry whose first
    // character is the terminator.
    for (const wchar_t* const* name = kCarpFamilySpecies; **name; ++name) names.push_back(*name);
    EXPECT_THAT(names, ElementsAre(L"särki", L"seipi", L"lahna", L"pasuri", L"sulkava", L"säyne", L"sorva",
                                   L"salakka", L"turpa", L"toutain", L"ruutana", L"miekkasärki", L"suutari"));
}

TEST(CarpFamilyTest, MembershipIgnoresCase) {
    EXPECT_TRUE(IsCarpFamilySpecies(L"särki"));
    EXPECT_TRUE(IsCarpFamilySpecies(L"SÄRKI"));
    EXPECT_TRUE(IsCarpFamilySpecies(L"Miekkasärki"));
    EXPECT_TRUE(IsCarpFamilySpecies(L"suutari"));
    // Matching ignores case, including Ä and ä, but "sarki" without the umlaut is a different
    // word, and the empty terminator is not a member.
    EXPECT_FALSE(IsCarpFamilySpecies(L"sarki"));
    EXPECT_FALSE(IsCarpFamilySpecies(L"ahven"));
    EXPECT_FALSE(IsCarpFamilySpecies(L""));
}

}  // namespace
}  // namespace norvalo
