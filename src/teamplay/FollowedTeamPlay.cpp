/*
 * Wires the parse run, the log's tracking, file watching and the team play onto one event channel.
 * The constructor seeds the catalogs and lets the tracker hear parse and file events, but reads
 * nothing. ReadLog then reads the whole log by pumping the channel, and only on success adds the
 * team play as a listener. Follow starts the watcher polling the log.
 */
#include "teamplay/FollowedTeamPlay.h"

namespace norvalo {

CFollowedTeamPlay::CFollowedTeamPlay(CQueuedEventChannel& channel, const CLakeCollection& lakes,
                                     const CFishCollection& fishes, CTeamPlaySettings& settings,
                                     const std::filesystem::path& log, bool safeParsing, ITeamPlayView& view)
    : channel_(channel),
      run_(channel_),
      parseEvents_(run_, channel_),
      runner_(run_),
      tracker_(runner_, log, safeParsing),
      fileEvents_(watcher_, channel_),
      teamPlay_(run_, settings, channel_, view) {
    SeedCatalogs(run_, lakes, fishes);
    parseEvents_.AddListener(&tracker_);
    fileEvents_.AddListener(&tracker_);
    watcher_.SetInterval(kPollInterval);
    watcher_.AddFile(log);
}

CFollowedTeamPlay::~CFollowedTeamPlay() {
    watcher_.Stop();
    run_.Cancel();
}

bool CFollowedTeamPlay::ReadLog() {
    tracker_.RequestFullRun();
    while (tracker_.IsFullRunBusy()) channel_.WaitAndPump(std::chrono::milliseconds(50));
    // One more pump delivers events queued as the run finished, before its error text is checked.
    channel_.Pump();
    if (!run_.ErrorText().empty()) return false;
    // Added only after the first full read, so the team play hears only what the run reports from
    // here on.
    parseEvents_.AddListener(&teamPlay_);
    return true;
}

void CFollowedTeamPlay::Follow() { watcher_.Start(); }

void SeedCatalogs(CParseThread& run, const CLakeCollection& lakes, const CFishCollection& fishes) {
    for (const auto& lake : lakes.Entries()) run.Lakes().FindOrAdd(lake->name, true);
    for (const auto& fish : fishes.Entries()) run.Fishes().FindOrAdd(fish->logName, fish->title, true);
}

}  // namespace norvalo
