#pragma once
// The team play's screenshot after a game: the game first shows its results screen, so the capture
// waits for the configured delay on the UI thread's timer. A request does nothing while the
// screenshot is not active (no team play runs); a capture already waiting is still taken after the
// team play stops. Captures still waiting when this object goes away are dropped.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventChannel.h"

namespace norvalo {

class CTeamPlayScreenShot;

class CDelayedScreenShot {
public:
    // What a capture does; by default the screenshot's own Take(). Tests watch captures through it.
    using Capture = std::function<void(CTeamPlayScreenShot&)>;

    explicit CDelayedScreenShot(IEventChannel& channel, Capture capture = {});
    ~CDelayedScreenShot();
    CDelayedScreenShot(const CDelayedScreenShot&) = delete;
    CDelayedScreenShot& operator=(const CDelayedScreenShot&) = delete;

    // Captures requested from now on do this.
    void SetCapture(Capture capture);
    // `shot` must outlive the capture (the settings hold it for the program's life).
    void Request(CTeamPlayScreenShot& shot);
    // Captures waiting for their delay.
    size_t Pending() const { return state_->pending; }

private:
    struct State {
        bool alive = true;
        size_t pending = 0;
    };

    IEventChannel& channel_;
    Capture capture_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace norvalo
