// The team play over a log that the game is still writing, wired as the team play window and
// `norvalo-cli teamplay` host it: the whole log is read before the start, a log that does not read
// is refused with the run's reason, and each game written after the start is counted once as the
// log grows.
#include "teamplay/FollowedTeamPlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "teamplay/TeamPlayRunSupport.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;

class FollowedTeamPlayTest : public test::TeamPlayRunFixture {
protected:
    CFollowedTeamPlay& Followed() {
        if (!followed_)
            followed_ = std::make_unique<CFollowedTeamPlay>(channel_, lakes_, fishes_, settings, logPath, false, view_);
        return *followed_;
    }
    size_t CountedByFollower() { return Followed().TeamPlay().TeamPlay().Competitions().size(); }

    CQueuedEventChannel channel_;
    CLakeCollection lakes_;
    CFishCollection fishes_;
    test::RecordingTeamPlayView view_;
    std::unique_ptr<CFollowedTeamPlay> followed_;
};

TEST_F(FollowedTeamPlayTest, GamesWrittenAfterTheStartAreCountedOnceEachAsTheLogGrows) {
    game.SessionStart();
    Play(0);
    Flush();
    ASSERT_TRUE(Followed().ReadLog()) << ToUtf8(Followed().Run().ErrorText());
    ASSERT_TRUE(Followed().TeamPlay().StartTeamPlay());
    Followed().Follow();
    EXPECT_EQ(CountedByFollower(), 0u) << "the game before the start is not the team play's";

    Play(1);
    Flush();
    ASSERT_TRUE(test::PumpUntil(channel_, [&] { return CountedByFollower() == 1; }, 20s));
    Play(2);
    Flush();
    ASSERT_TRUE(test::PumpUntil(channel_, [&] { return CountedByFollower() == 2; }, 20s));
    // Later polls of the unchanged log count nothing more.
    test::PumpUntil(channel_, [] { return false; }, 500ms);
    EXPECT_EQ(CountedByFollower(), 2u);
}

TEST_F(FollowedTeamPlayTest, ALogThatDoesNotReadIsRefusedWithTheRunsReason) {
    game.SessionStart();
    game.ResultsHeader();  // results with no competition before them: the strict reading stops here
    Flush();
    EXPECT_FALSE(Followed().ReadLog());
    EXPECT_NE(Followed().Run().ErrorText(), L"");
    EXPECT_GE(Followed().Run().ErrorLineNumber(), 1);
}

}  // namespace
}  // namespace norvalo
