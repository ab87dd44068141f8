#pragma once
// A team play over a log that the game is still writing: the parse run, the log's tracking and the
// team play run, wired together. The team play window and `norvalo-cli teamplay` host the same
// object; everything here runs on the thread that pumps the event channel.
#include <chrono>
#include <filesystem>

#include "log/model/Catalogs.h"
#include "log/parse/LogMessageSync.h"
#include "log/parse/ParseThread.h"
#include "log/watch/FileWatcher.h"
#include "log/watch/LogTracker.h"
#include "platform/EventChannel.h"
#include "teamplay/TeamPlayRun.h"

namespace norvalo {

class CFollowedTeamPlay {
public:
    // The log is looked at this often; a game's results are counted within about this time.
    static constexpr std::chrono::milliseconds kPollInterval{100};

    // The run starts from the settings' lake and species catalogs; `safeParsing` reads the log
    // leniently. Nothing is read before ReadLog.
    CFollowedTeamPlay(CQueuedEventChannel& channel, const CLakeCollection& lakes, const CFishCollection& fishes,
                      CTeamPlaySettings& settings, const std::filesystem::path& log, bool safeParsing,
                      ITeamPlayView& view);
    ~CFollowedTeamPlay();
    CFollowedTeamPlay(const CFollowedTeamPlay&) = delete;
    CFollowedTeamPlay& operator=(const CFollowedTeamPlay&) = delete;

    // Reads the whole log before the team play starts; false when that failed (the run's
    // ErrorText and ErrorLineNumber say why). From then on the team play hears of games, resets
    // and full runs.
    bool ReadLog();

    // Follows the log as the game writes it.
    void Follow();

    CQueuedEventChannel& Channel() { return channel_; }
    CParseThread& Run() { return run_; }
    CTeamPlayRun& TeamPlay() { return teamPlay_; }

private:
    CQueuedEventChannel& channel_;
    CParseThread run_;
    CSK2LogMessageSync parseEvents_;
    CParseThreadRunner runner_;
    CLogTracker tracker_;
    CFileWatcher watcher_;
    CFileWatcherMessageSync fileEvents_;
    CTeamPlayRun teamPlay_;
};

// Gives a parse run the settings' lake and species catalogs before its first run, as the desktop
// program does, so that the records name lakes and species by their catalog titles.
void SeedCatalogs(CParseThread& run, const CLakeCollection& lakes, const CFishCollection& fishes);

}  // namespace norvalo
