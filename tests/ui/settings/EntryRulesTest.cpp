/*
 * Runs every typed text in one table through all six entry rules and compares each result with
 * that rule's column. Empty or letter-only text falls back to a default. Leading spaces are
 * skipped and trailing letters ignored. Numbers are clamped to each field's own range, even beyond
 * what unsigned holds.
 */
#include "ui/settings/EntryRules.h"

#include <gtest/gtest.h>

namespace norvalo {
namespace {

TEST(EntryRulesTest, EachFieldCorrectsWhatWasTypedByItsOwnRule) {
    struct Case {
        std::wstring typed;
        unsigned players, delay, port, timeout, size, livePort;
    };
    // Unreadable text is not read as zero. "x" gives a timeout of 5, while "0" gives 1. Lower
    // bounds differ too: "0" yields 2 players and size 10, but delay 0 and live port 0.
    const Case cases[] = {
        {L"", 2, 0, 1, 5, 10, 8479},
        {L"x", 2, 0, 1, 5, 10, 8479},
        {L"0", 2, 0, 1, 1, 10, 0},
        {L"1", 2, 1, 1, 1, 10, 1},
        {L"2", 2, 2, 2, 2, 10, 2},
        {L"9", 9, 9, 9, 9, 10, 9},
        {L"25", 25, 10, 25, 20, 25, 25},
        {L"40", 31, 10, 40, 20, 40, 40},
        {L"5000", 31, 10, 5000, 20, 2048, 5000},
        {L"70000", 31, 10, 65535, 20, 2048, 65535},
        {L" 12abc", 12, 10, 12, 12, 12, 12},
        {L"abc", 2, 0, 1, 5, 10, 8479},
        {L"99999999999999", 31, 10, 65535, 20, 2048, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        EXPECT_EQ(PlayersPerTeamEntry(c.typed), c.players);
        EXPECT_EQ(ScreenShotDelayEntry(c.typed), c.delay);
        EXPECT_EQ(PortEntry(c.typed), c.port);
        EXPECT_EQ(TimeoutEntry(c.typed), c.timeout);
        EXPECT_EQ(ImageSizeEntry(c.typed), c.size);
        // The live page's port may be 0 (any free port); nothing readable keeps the usual port.
        EXPECT_EQ(LivePortEntry(c.typed), c.livePort);
    }
}

}  // namespace
}  // namespace norvalo
