/*
 * Takes a team play screenshot either at once or after its delay through the event channel. Each
 * delayed task holds the shared State and its own copy of the capture. So clearing `alive` in the
 * destructor drops waiting captures, and a later SetCapture leaves the captures already waiting
 * unchanged.
 */
#include "capture/DelayedScreenShot.h"

#include <chrono>

#include "base/AppLog.h"
#include "capture/ScreenShot.h"

namespace norvalo {

CDelayedScreenShot::CDelayedScreenShot(IEventChannel& channel, Capture capture) : channel_(channel) {
    SetCapture(std::move(capture));
}

void CDelayedScreenShot::SetCapture(Capture capture) {
    // An empty capture falls back to the screenshot's own Take().
    capture_ = capture ? std::move(capture) : Capture([](CTeamPlayScreenShot& shot) { shot.Take(); });
}

CDelayedScreenShot::~CDelayedScreenShot() { state_->alive = false; }

void CDelayedScreenShot::Request(CTeamPlayScreenShot& shot) {
    // Checked only when the request is made; the delayed task does not check it again.
    if (!shot.IsActive()) return;
    const unsigned delay = shot.GetDelay();
    if (delay == 0) {
        capture_(shot);
        return;
    }
    CAppLog::GetInstance().Print(L"Delaying teamplay screenshot for %u sec\n", delay);
    ++state_->pending;
    // The timer's task holds the state, not this object: a tick after our end finds it dead.
    channel_.PostDelayed(std::chrono::seconds(delay), [state = state_, capture = capture_, &shot] {
        // The count is lowered only for a capture that actually runs.
        if (!state->alive) return;
        --state->pending;
        capture(shot);
    });
}

}  // namespace norvalo
