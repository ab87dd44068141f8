#pragma once
// The live standings of a team play for a stream: serves them over HTTP while the program runs and
// publishes a new snapshot after every change of the standings (each counted game, a recount, a
// start or a stop). The team play window and `norvalo-cli teamplay` start the same object.
//
// Snapshots are made on the UI thread, after the run has written its results file for the game,
// from the same engine; the server's threads only read them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "serve/LiveServer.h"
#include "teamplay/TeamPlay.h"

namespace norvalo {

class CLivePageSettings;
class IEventChannel;

class CLiveStandings : private ITeamPlayListener {
public:
    // `teamPlay` and `channel` (the UI thread's) outlive this object.
    CLiveStandings(CTeamPlay& teamPlay, IEventChannel& channel);
    ~CLiveStandings() override;
    CLiveStandings(const CLiveStandings&) = delete;
    CLiveStandings& operator=(const CLiveStandings&) = delete;

    // Serves on the settings' address and port (`port`, when given, in place of the settings' one).
    // An address other than the loopback one gets a new token. False with the reason in `error`.
    bool Start(const CLivePageSettings& settings, std::optional<unsigned> port, std::string& error);
    // Closes every connection; the team play goes on.
    void Stop();

    bool IsServing() const { return server_ != nullptr; }
    unsigned Port() const;
    // Empty when the page is served on the loopback address only.
    const std::string& Token() const { return token_; }
    // The address of the overlay (with the token when one is asked), for the user to copy into the
    // stream's browser source; empty while not serving.
    std::string OverlayAddress() const;
    // The same for another page of the server ("/results", "/standings.json").
    std::string PageAddress(const std::string& path) const;
    // Snapshots published so far (each change of the standings makes one).
    uint64_t PublishedVersion() const { return version_; }

private:
    void OnTeamPlayStarted() override { SchedulePublish(); }
    void OnTeamPlayEnded() override { SchedulePublish(); }
    void OnTeamPlayUpdated() override { SchedulePublish(); }
    // A recount or a start from a log entry counts many games in a row: one snapshot follows them all.
    void SchedulePublish();
    void Publish();

    CTeamPlay& teamPlay_;
    IEventChannel& channel_;
    std::unique_ptr<CLiveServer> server_;
    std::string address_;
    std::string token_;
    const std::string runId_;
    uint64_t version_ = 0;
    bool publishScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace norvalo
