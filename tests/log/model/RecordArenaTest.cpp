// The competition's arena and the records made in it.
#include "log/model/RecordArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "log/model/LogRecords.h"
#include "platform/AddressSanitizer.h"

namespace norvalo {
namespace {

struct Request {
    std::size_t bytes;
    std::size_t alignment;
};

// Small, odd, block-filling and larger-than-a-block requests, mixed.
const std::vector<Request> kRequests = {
    {1, 1},    {8, 8},     {3, 1},    {16, 16},  {CRecordArena::kBlockSize / 4, 8},
    {40, 8},   {CRecordArena::kBlockSize / 4 + 1, 8}, {2, 2},    {72, 8},
    {CRecordArena::kBlockSize * 3, 16}, {5, 4},  {CRecordArena::kBlockSize - 32, 8}, {24, 8},
};

TEST(RecordArenaTest, HandsOutAlignedMemoryThatNoOtherRequestShares) {
    CRecordArena arena;
    std::vector<std::pair<unsigned char*, std::size_t>> given;
    for (int round = 0; round < 20; ++round) {
        for (const Request& request : kRequests) {
            auto* memory = static_cast<unsigned char*>(arena.allocate(request.bytes, request.alignment));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % request.alignment, 0u) << request.bytes;
            std::memset(memory, static_cast<int>(given.size() % 251), request.bytes);
            given.emplace_back(memory, request.bytes);
        }
    }
    // Every area still holds what was written into it: no later request overlapped it.
    for (size_t i = 0; i < given.size(); ++i)
        for (size_t b = 0; b < given[i].second; ++b)
            ASSERT_EQ(given[i].first[b], static_cast<unsigned char>(i % 251)) << "area " << i << " byte " << b;
}

TEST(RecordArenaTest, IsEqualOnlyToItself) {
    CRecordArena one;
    CRecordArena other;
    EXPECT_TRUE(one.is_equal(one));
    EXPECT_FALSE(one.is_equal(other));
}

// Results and species items keep their addresses while a large competition grows its lists
// past many arena blocks, and the lists keep log order.
TEST(RecordArenaTest, RecordsKeepTheirAddressesWhileTheCompetitionGrows) {
    CCountryCollection countries;
    CPlayerCollection registry;
    CFish perch(L"ahven", L"Ahven");
    CFish pike(L"hauki", L"Hauki");
    CCompetition competition{nullptr, nullptr, DateTime{}};
    std::vector<CLogResult*> made;
    std::vector<CLogResultItem*> items;
    for (int i = 0; i < 300; ++i) {
        CPlayer* player = registry.GetOrAdd(L"Pelaaja" + std::to_wstring(i), L"", countries.GetOrAdd(L""));
        CLogResult* result = competition.results.Add(&competition, player, i + 1, 1000 - i, false, false, 10 + i);
        made.push_back(result);
        items.push_back(result->items.Add(result, &perch, 1, 100 + i, 100 + i, 1000 + i));
        items.push_back(result->items.Add(result, &pike, 2, 200 + i, 150 + i, 2000 + i));
        competition.entries.Add(player->name, &competition, L"joined", L"10.0.0." + std::to_wstring(i % 250), 3000 + i);
    }
    ASSERT_EQ(competition.results.size(), made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        const CLogResult* result = competition.results.Results()[i];
        ASSERT_EQ(result, made[i]);
        EXPECT_EQ(competition.results.Find(result->player->key), result);
        EXPECT_EQ(result->position, static_cast<std::int32_t>(10 + i));
        ASSERT_EQ(result->items.size(), 2u);
        EXPECT_EQ(result->items.Items()[0], items[2 * i]);
        EXPECT_EQ(result->items.Items()[1], items[2 * i + 1]);
        EXPECT_EQ(result->items.Items()[1]->totalWeight, static_cast<std::int32_t>(200 + i));
        EXPECT_EQ(result->items.biggestItem, items[2 * i + 1]);
        EXPECT_EQ(competition.entries.Entries()[i]->name, result->player->name);
        EXPECT_EQ(competition.players.Find(result->player->key), result->player);
    }
    EXPECT_EQ(competition.players.size(), made.size());
    EXPECT_EQ(competition.entries.Entries().back()->address, L"10.0.0.49");
}

// Parsing a log again (every start of the desktop program, every change of its path) refills the
// memory that the competitions of the last parse gave back instead of taking more.
TEST(RecordArenaTest, BlocksGoBackWithTheirArenaAndAreUsedAgain) {
    CRecordArena stays;  // keeps the pool from emptying
    std::memset(stays.allocate(8, 8), 0, 8);
    const auto blockOf = [](void* at) { return reinterpret_cast<std::uintptr_t>(at) / CRecordArena::kBlockSize; };
    std::set<std::uintptr_t> firstBlocks;
    {
        CRecordArena arena;
        for (int i = 0; i < 200; ++i) firstBlocks.insert(blockOf(arena.allocate(48, 8)));
    }
    ASSERT_GT(firstBlocks.size(), 10u);
    const std::size_t mapped = RecordPoolBytes();
    CRecordArena again;
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(firstBlocks.count(blockOf(again.allocate(48, 8)))) << i;
    EXPECT_EQ(RecordPoolBytes(), mapped);

    auto* competition = new CCompetition{nullptr, nullptr, DateTime{}};
    const auto address = reinterpret_cast<std::uintptr_t>(competition);
    delete competition;
    const auto next = std::make_unique<CCompetition>(nullptr, nullptr, DateTime{});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next.get()), address);
}

// A competition from the pool starts its arena in the rest of its own block; one made anywhere
// else (here on the stack) must not write past itself.
TEST(RecordArenaTest, ACompetitionsFirstRecordsShareItsBlockOnlyWhenItHasOne) {
    CCountryCollection countries;
    CPlayerCollection registry;
    CPlayer* player = registry.GetOrAdd(L"Pelaaja", L"", countries.GetOrAdd(L""));
    const auto inside = [](const void* record, const void* start, std::size_t size) {
        return record >= start && record < static_cast<const char*>(start) + size;
    };

    auto pooled = std::make_unique<CCompetition>(nullptr, nullptr, DateTime{});
    CLogResult* first = pooled->results.Add(pooled.get(), player, 1, 100, false, false, 1);
    EXPECT_TRUE(inside(first, pooled.get(), CRecordArena::kBlockSize));
    EXPECT_FALSE(inside(first, pooled.get(), sizeof(CCompetition)));

    CCompetition local{nullptr, nullptr, DateTime{}};
    CLogResult* result = local.results.Add(&local, player, 1, 100, false, false, 1);
    EXPECT_FALSE(inside(result, &local, CRecordArena::kBlockSize));
    EXPECT_EQ(local.results.Find(L"pelaaja"), result);

    // The competition after a stack one still gets its block's room.
    auto next = std::make_unique<CCompetition>(nullptr, nullptr, DateTime{});
    EXPECT_TRUE(inside(next->results.Add(next.get(), player, 1, 1, false, false, 1), next.get(), CRecordArena::kBlockSize));
}

// Arenas that share a block through LendRestTo: what each makes stays its own, and the block lives
// until the last of them is gone, whichever goes first. Under the address sanitizer a block given
// back too early is caught as a read of freed memory.
TEST(RecordArenaTest, LentRoomIsSharedUntilEveryHolderIsGone) {
    for (const bool lenderGoesFirst : {true, false}) {
        ASSERT_EQ(RecordPoolBytes(), 0u) << "a record of another test is still alive";
        std::vector<std::unique_ptr<CRecordArena>> arenas;  // lender, borrower, and the borrower's borrower
        for (int i = 0; i < 3; ++i) arenas.push_back(std::make_unique<CRecordArena>());
        struct Area {
            unsigned char* memory;
            std::size_t bytes;
            int arena;
        };
        std::vector<Area> given;
        const auto fill = [&](int arena, std::size_t bytes) {
            auto* memory = static_cast<unsigned char*>(arenas[arena]->allocate(bytes, 8));
            std::memset(memory, static_cast<int>(given.size() % 251), bytes);
            given.push_back({memory, bytes, arena});
            return memory;
        };
        const auto intact = [&] {
            for (std::size_t i = 0; i < given.size(); ++i) {
                if (!arenas[given[i].arena]) continue;
                for (std::size_t b = 0; b < given[i].bytes; ++b)
                    ASSERT_EQ(given[i].memory[b], static_cast<unsigned char>(i % 251)) << "area " << i;
            }
        };

        unsigned char* last = fill(0, 40);
        arenas[0]->LendRestTo(*arenas[1]);
        unsigned char* borrowed = fill(1, 24);
        // The borrower continues right after the lender's last record, in the same block.
        EXPECT_EQ(borrowed, last + 40);
        // A borrower that has made a record cannot borrow again; one that has made none lends on.
        arenas[0]->LendRestTo(*arenas[1]);
        arenas[1]->LendRestTo(*arenas[2]);
        EXPECT_EQ(fill(2, 16), borrowed + 24);
        // The lender's next record takes a block of its own instead of the lent room.
        EXPECT_NE(fill(0, 40), borrowed + 24 + 16);
        for (int i = 0; i < 30; ++i) {
            fill(0, 8 + i);
            fill(1, 16 + i);
            fill(2, 24);
        }
        intact();

        if (lenderGoesFirst) {
            arenas[0].reset();
            arenas[2].reset();
        } else {
            arenas[1].reset();
            arenas[2].reset();
        }
        intact();
        EXPECT_GT(RecordPoolBytes(), 0u);
        arenas.clear();
        EXPECT_EQ(RecordPoolBytes(), 0u) << "a shared block was not given back";
    }
}

// Competitions of a parse follow one another in their blocks, yet each keeps its records.
TEST(RecordArenaTest, ACompetitionContinuesInTheRoomThePreviousOneLeft) {
    CCountryCollection countries;
    CPlayerCollection registry;
    CFish perch(L"ahven", L"Ahven");
    std::vector<std::unique_ptr<CCompetition>> competitions;
    std::vector<std::pair<int, CLogResult*>> results;  // with the competition's number
    for (int i = 0; i < 50; ++i) {
        auto competition = std::make_unique<CCompetition>(nullptr, nullptr, DateTime{});
        if (!competitions.empty()) competition->ContinueAfter(*competitions.back());
        for (int r = 0; r < i % 5; ++r) {
            CPlayer* player = registry.GetOrAdd(L"Pelaaja" + std::to_wstring(r), L"", countries.GetOrAdd(L""));
            CLogResult* result = competition->results.Add(competition.get(), player, 1, i, false, false, i);
            result->items.Add(result, &perch, 1, i, i, i);
            results.emplace_back(i, result);
        }
        competitions.push_back(std::move(competition));
    }
    for (int i = 0; i < 40; i += 2) competitions[i].reset();  // every other one goes
    // New records take what went back to the pool; none may land on a record still alive.
    std::vector<std::unique_ptr<CCompetition>> later;
    for (int i = 0; i < 40; ++i) {
        later.push_back(std::make_unique<CCompetition>(nullptr, nullptr, DateTime{}));
        if (i > 0) later.back()->ContinueAfter(*later[i - 1]);
        for (int r = 0; r < 4; ++r) {
            CPlayer* player = registry.GetOrAdd(L"Muu" + std::to_wstring(r), L"", countries.GetOrAdd(L""));
            CLogResult* result = later.back()->results.Add(later.back().get(), player, 1, -1, false, false, -1);
            result->items.Add(result, &perch, 1, -1, -1, -1);
        }
    }
    for (const auto& [number, result] : results) {
        if (!competitions[number]) continue;
        EXPECT_EQ(result->competition, competitions[number].get());
        EXPECT_EQ(result->weight, number);
        EXPECT_EQ(result->items.Items().front()->totalWeight, number);
    }
}

// Once the records of a large log are all gone, its memory goes back to the system.
TEST(RecordArenaTest, ThePoolGivesItsMemoryBackWhenNoBlockIsInUse) {
    ASSERT_EQ(RecordPoolBytes(), 0u) << "a record of another test is still alive";
    {
        std::vector<std::unique_ptr<CCompetition>> competitions;
        for (int i = 0; i < 3000; ++i) {
            competitions.push_back(std::make_unique<CCompetition>(nullptr, nullptr, DateTime{}));
            for (int j = 0; j < 4; ++j) competitions.back()->entries.Add(L"Pelaaja", competitions.back().get(), L"joined", L"10.0.0.1", j);
        }
        EXPECT_GT(RecordPoolBytes(), 3000u * CRecordArena::kBlockSize);
        competitions.resize(1);
        EXPECT_GT(RecordPoolBytes(), 0u);
    }
    EXPECT_EQ(RecordPoolBytes(), 0u);
    // ... and the pool serves again afterwards.
    CRecordArena arena;
    std::memset(arena.allocate(64, 8), 1, 64);
    EXPECT_GT(RecordPoolBytes(), 0u);
}

#ifdef NORVALO_ADDRESS_SANITIZER
// Blocks in the pool are as unreadable to the address sanitizer as freed heap memory.
TEST(RecordArenaDeathTest, ARecordReadAfterItsCompetitionIsGoneIsCaught) {
    CRecordArena stays;  // keeps the pool, and the freed block in it, mapped
    std::memset(stays.allocate(8, 8), 0, 8);
    CCountryCollection countries;
    CPlayerCollection registry;
    CPlayer* player = registry.GetOrAdd(L"Pelaaja", L"", countries.GetOrAdd(L""));
    auto competition = std::make_unique<CCompetition>(nullptr, nullptr, DateTime{});
    const CLogResult* result = competition->results.Add(competition.get(), player, 1, 100, false, false, 1);
    competition.reset();
    EXPECT_DEATH(
        {
            volatile std::int32_t weight = result->weight;
            (void)weight;
        },
        "use-after-poison");
}
#endif

}  // namespace
}  // namespace norvalo
