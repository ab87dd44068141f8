// The team play's screenshot after a game on the event loop's timer: at once without a delay,
// after the delay otherwise (with its log line), nothing while the screenshot is not active, a
// capture already waiting still taken after the screenshot was turned off, and none once its owner
// is gone.
#include "capture/DelayedScreenShot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "capture/ScreenShot.h"
#include "support/LogCapture.h"

namespace norvalo {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Each test builds its own delayed capture on the fixture's channel, so whatever it schedules
// stays on that channel until pumped. The screenshot starts active because a request for an
// inactive one does nothing.
class DelayedScreenShotTest : public ::testing::Test {
protected:
    DelayedScreenShotTest() { shot.Activate(); }

    // Stands in for the real capture: it checks that the screenshot passed back is the fixture's
    // own, then stores the moment it ran, which the delay test measures against.
    CDelayedScreenShot::Capture Recorder() {
        return [this](CTeamPlayScreenShot& taken) {
            EXPECT_EQ(&taken, &shot);
            captures.push_back(Clock::now());
        };
    }
    // Pumps until the span has passed, each round waiting only for the time left, so a capture due
    // inside the span runs within it.
    void PumpFor(std::chrono::milliseconds span) {
        const auto end = Clock::now() + span;
        while (Clock::now() < end) channel.WaitAndPump(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    }

    // Declared before the channel and the screenshot, so the log capture is in place before either
    // is built and is destroyed after both.
    test::AppLogCapture appLog;
    CQueuedEventChannel channel;
    CTeamPlayScreenShot shot;
    std::vector<Clock::time_point> captures;
};

TEST_F(DelayedScreenShotTest, WithoutADelayTheCaptureIsTakenAtOnce) {
    CDelayedScreenShot delayed(channel, Recorder());
    shot.SetDelay(0);
    delayed.Request(shot);
    EXPECT_EQ(captures.size(), 1u);
    // A zero delay goes straight to the recorder and leaves no timer on the channel.
    EXPECT_EQ(channel.PendingDelayedCount(), 0u);
    EXPECT_EQ(delayed.Pending(), 0u);
    EXPECT_THAT(appLog.Text(), Not(HasSubstr("Delaying")));
}

TEST_F(DelayedScreenShotTest, ADelayedCaptureWaitsItsSecondsOnTheEventLoop) {
    CDelayedScreenShot delayed(channel, Recorder());
    shot.SetDelay(1);
    const auto requested = Clock::now();
    delayed.Request(shot);
    EXPECT_THAT(captures, IsEmpty());
    EXPECT_EQ(delayed.Pending(), 1u);
    EXPECT_THAT(appLog.Text(), HasSubstr("Delaying teamplay screenshot for 1 sec\n"));
    // A single pump right after the request runs only what is already due, and the one-second
    // timer is not.
    channel.Pump();
    EXPECT_THAT(captures, IsEmpty()) << "not before its time";

    PumpFor(std::chrono::milliseconds(1500));
    ASSERT_EQ(captures.size(), 1u);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(captures[0] - requested).count();
    // The bounds allow the timer up to 400 ms of lateness from the channel's wait loop.
    EXPECT_GE(waited, 1000);
    EXPECT_LT(waited, 1400);
    EXPECT_EQ(delayed.Pending(), 0u);
}

TEST_F(DelayedScreenShotTest, NothingWhileTheScreenShotIsNotActive) {
    CDelayedScreenShot delayed(channel, Recorder());
    shot.Deactivate();
    // Both a direct and a delayed request are tried, and neither reaches the recorder or the
    // channel.
    for (unsigned delay : {0u, 1u}) {
        shot.SetDelay(delay);
        delayed.Request(shot);
    }
    EXPECT_THAT(captures, IsEmpty());
    EXPECT_EQ(channel.PendingDelayedCount(), 0u);
    EXPECT_THAT(appLog.Text(), Not(HasSubstr("Delaying")));
}

TEST_F(DelayedScreenShotTest, ACaptureWaitingWhenTheScreenShotIsTurnedOffIsStillTaken) {
    CDelayedScreenShot delayed(channel, Recorder());
    shot.SetDelay(1);
    delayed.Request(shot);
    // Activation counts when the request is made, not when the timer fires, so the waiting capture
    // still runs.
    shot.Deactivate();
    PumpFor(std::chrono::milliseconds(1300));
    EXPECT_EQ(captures.size(), 1u);
}

TEST_F(DelayedScreenShotTest, ACaptureWaitingWhenItsOwnerGoesIsDropped) {
    {
        CDelayedScreenShot delayed(channel, Recorder());
        shot.SetDelay(1);
        delayed.Request(shot);
    }
    // The timer stays on the channel after its owner is destroyed; pumping past its time removes
    // it without calling the capture.
    EXPECT_EQ(channel.PendingDelayedCount(), 1u);
    PumpFor(std::chrono::milliseconds(1300));
    EXPECT_EQ(channel.PendingDelayedCount(), 0u);
    EXPECT_THAT(captures, IsEmpty());
}

TEST_F(DelayedScreenShotTest, RequestsUseTheCaptureSetLast) {
    // Built without a capture; the capture set afterwards is the one a request uses.
    CDelayedScreenShot delayed(channel);
    shot.SetDelay(0);
    delayed.SetCapture(Recorder());
    delayed.Request(shot);
    EXPECT_EQ(captures.size(), 1u);
}

}  // namespace
}  // namespace norvalo
