#pragma once
// A team play over an evening: it starts (checking the settings first), counts every network game
// the parse run completes while it runs, writes and uploads the results after each game, captures
// the game's results screen, and stops. Start and end are marked in the game's log, so a later
// reading knows which games belonged to the team play.
//
// The team play window hosts the run and the command line runs one without a window; what the run
// shows or asks goes through ITeamPlayView. Everything here runs on the UI thread: parse events
// arrive there through CSK2LogMessageSync, the uploader's events are posted there, and the
// screenshot's delay is the event loop's timer.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "capture/DelayedScreenShot.h"
#include "log/parse/LogListener.h"
#include "platform/FileLock.h"
#include "publish/FtpUpload.h"
#include "teamplay/PreviousResults.h"
#include "teamplay/TeamPlay.h"

namespace norvalo {

class CParseThread;
class CTeamPlaySettings;
class IEventChannel;

// What the organiser chose for a team play the log shows unfinished.
enum class UnfinishedChoice {
    Continue,  // count its games from its start marker on and go on with it
    StartNew,  // leave it, and start a new team play
    Cancel     // start nothing
};

// What the run needs of the window that hosts it (and what the command line prints). Every
// operation has an empty default body.
class ITeamPlayView {
public:
    virtual ~ITeamPlayView() = default;
    // Message boxes; the texts are translated already.
    virtual void ShowWarning(const std::wstring& /*text*/) {}
    virtual void ShowError(const std::wstring& /*text*/) {}
    // A Yes/No warning; true for Yes.
    virtual bool AskYesNo(const std::wstring& /*text*/) { return false; }
    // The log's last team play has a start marker and no end (the program that ran it was ended
    // before its stop): `text` says so (translated) and asks whether to continue it or start anew.
    virtual UnfinishedChoice AskAboutUnfinished(const std::wstring& /*text*/) { return UnfinishedChoice::Cancel; }
    // The window's tabs: "Tilanne" (standings, the first) and "Asetukset" (settings).
    virtual void ShowStandingsTab() {}
    virtual void ShowSettingsTab() {}
    // Empties the standings list, the scoreboard and the games tree.
    virtual void ClearStandings() {}
    virtual void SetGamesTreeTeamPlayMode(bool /*on*/) {}
    // Adds a game of the team play to the games tree.
    virtual void AddGame(CCompetition* /*competition*/) {}
    // The standings changed: rebuild the columns of the standings list and the scoreboard, refill.
    virtual void RefreshStandings() {}
    // The settings page's "Päivitä tulokset" (recount) and "Tallenna tulokset" (save) buttons.
    virtual void EnableRecount(bool /*enabled*/) {}
    virtual void EnableSaveResults(bool /*enabled*/) {}
    // A results file replaced the target on disk.
    virtual void OnResultsFileSaved(const std::filesystem::path& /*target*/) {}
    // A results file could not be written or could not replace the target; the text says which
    // and why (translated), for the window's status.
    virtual void OnResultsFileFailed(const std::wstring& /*text*/) {}
    // The previous team play's results file was kept under another name (the text says which,
    // translated) before the new team play's first file replaced it.
    virtual void OnPreviousResultsKept(const std::wstring& /*text*/) {}
    // Upload events, forwarded to the main window (the end only while a team play runs).
    virtual void OnUploadStarted() {}
    virtual void OnUploadFinished(bool /*success*/, const std::wstring& /*errorText*/) {}
};

class CTeamPlayRun : public ILogListener, private IFtpUploadListener {
public:
    // `settings` and `parse` outlive the run; the run joins no listener list itself: its owner
    // makes it a listener of the parse events on the UI thread (CSK2LogMessageSync).
    CTeamPlayRun(CParseThread& parse, CTeamPlaySettings& settings, IEventChannel& channel, ITeamPlayView& view);
    // The same, driving an engine its owner keeps (the main window's, whose listeners show the team
    // play's state); `engine` outlives the run.
    CTeamPlayRun(CParseThread& parse, CTeamPlaySettings& settings, IEventChannel& channel, ITeamPlayView& view,
                 CTeamPlay& engine);
    ~CTeamPlayRun() override;
    CTeamPlayRun(const CTeamPlayRun&) = delete;
    CTeamPlayRun& operator=(const CTeamPlayRun&) = delete;

    // Starts a team play at the current point of the log (command "Aloita tiimipeli"). When the
    // log's last team play was left unfinished, the view is asked first whether to continue it.
    // Only one team play follows a log at a time: a start is refused while another process (or
    // another run) has one going on the same log.
    bool StartTeamPlay();
    // The checks before a start or a recount; a failure is shown and switches to the settings tab.
    bool CheckSettings();
    // Starts a team play from a competition of the log ("Aloita tiimipeli tästä"), counting the
    // finished network games from it on, at most `count` of them (0: to the end of the log).
    bool StartFromEntry(CCompetition* competition, unsigned count);
    // Counts the games of the team play again with the current settings ("Päivitä tulokset").
    void Recount();
    // A competition's results are in: counts it when it is a network game of a running team play.
    void OnGameCompleted(CCompetition* competition);
    // Writes the standings as they are now to a file the user chose: an HTML page when its extension
    // is "html" or "htm" (any letter case), else a spreadsheet with the extension "ods". The file is
    // written aside and replaces the target whole. False with the reason in `errorText`.
    bool SaveResultsTo(const std::filesystem::path& chosen, std::wstring& errorText);
    // Writes the results file and/or uploads it.
    void SaveAndUpload(bool save, bool upload);
    // Ends the team play: files still waiting for upload are dropped, the final file written and
    // uploaded, the end marker appended. Never waits for a transfer.
    void StopTeamPlay();
    // The log's records are gone: the team play ends without writing, uploading or marking
    // anything, and the organiser is told (a warning, once the events of the moment are handled)
    // that the results file and the server's page were kept as they were.
    void DropTeamPlay();

    bool IsRunning() const { return teamPlay_.IsRunning(); }
    // A full parse has started and its end has not reached the UI thread yet.
    bool IsParsing() const;
    const CTeamPlay& TeamPlay() const { return teamPlay_; }
    CTeamPlay& TeamPlay() { return teamPlay_; }
    CFtpUpload& Uploader() { return uploader_; }
    // Results files written while an upload ran, waiting for their turn in the uploader.
    size_t QueuedUploads() const { return uploader_.QueuedCount(); }
    const CDelayedScreenShot& ScreenShots() const { return screenShots_; }
    // Replaces what a delayed screenshot does (tests).
    void SetScreenShotCapture(CDelayedScreenShot::Capture capture);

    // The target a results file of `fileType` goes to: an ODS file gets the extension "ods", an HTML
    // file "html" unless it has "html" or "htm" in any letter case. Empty stays empty.
    static std::filesystem::path ResultsTarget(const std::wstring& targetFile, unsigned fileType);

    // Parse events (UI thread).
    void OnLogCleared(bool fromWorker) override;
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;
    void OnCompetitionCompleted(CCompetition* competition, bool fromWorker) override;

private:
    // Uploader events arrive on its worker thread and are posted to the UI thread.
    void OnUploadStarted(const CServerSettings& settings) override;
    void OnUploadFinished(const CServerSettings& settings, bool success) override;
    void UploadStartedOnUiThread();
    void UploadFinishedOnUiThread(bool success, const std::wstring& errorText);

    bool Refuse(const std::wstring& text, bool asError = false);
    // The checks of any start: no full parse busy, the log not followed by another team play (its
    // lock is taken here), the settings. False after showing why; the lock is then not kept.
    bool CanStart();
    bool ClaimLog();
    // The start itself, after CanStart.
    void Begin();
    // Goes on with the log's unfinished team play: its finished games from its start marker on are
    // counted at once, and its start marker stays its own (no new one is written).
    bool ContinueUnfinished();
    std::wstring UnfinishedText(size_t finishedGames) const;
    // The network games from `from` on in log order: the finished ones into `collected` (at most
    // `count`, 0 for all) and the one the parse still has open, returned (none when the count
    // stopped the scan first).
    CCompetition* CollectGames(CCompetition* from, unsigned count, std::vector<CCompetition*>& collected) const;
    // Shows and counts the collected games after a start that does not wait for them.
    void FeedGames(const std::vector<CCompetition*>& collected, CCompetition* pending);
    void CountGames(const std::vector<CCompetition*>& competitions);
    bool IsCounted(const CCompetition* competition) const;
    // Writes the results into a new private temporary file; empty (and reported) on failure.
    std::filesystem::path WriteTemporaryResults(unsigned fileType, const std::wstring& destination);
    void ReplaceTarget(const std::filesystem::path& written, const std::filesystem::path& target);
    void HandToUploader(const std::filesystem::path& file);
    // Before the first file of a team play replaces the one on disk: a file of another team play
    // is kept under its dated name first. False (reported) when it could not be kept: the file on
    // disk is then not to be replaced.
    bool KeepPreviousOnDisk(const std::filesystem::path& target);
    // What the uploader asks before the team play's first page replaces the one on the server.
    std::shared_ptr<CPreviousFileCheck> MakeServerCheck() const;
    void ReportWriteFailure(const std::wstring& destination, const std::wstring& cause);
    // What the organiser is told when the log's records went from under a running team play.
    std::wstring DroppedTeamPlayText() const;

    CParseThread& parse_;
    CTeamPlaySettings& settings_;
    IEventChannel& channel_;
    ITeamPlayView& view_;
    std::unique_ptr<CTeamPlay> ownEngine_;  // unless the owner hands one in
    CTeamPlay& teamPlay_;
    CFtpUpload uploader_;
    CDelayedScreenShot screenShots_;
    bool startingFromEntry_ = false;
    // Continuing an unfinished team play whose games are counted at once: no empty page goes out
    // before them.
    bool continuingWithGames_ = false;
    // Which results file the team play keeps before its first file replaces it.
    KeepRule keepRule_ = KeepRule::AnotherTeamPlay;
    // Held while the team play runs: one team play per log.
    CFileLock logLock_;
    // The day of the team play, for the previous results file: the first game's when started from
    // an entry, else the computer's clock's at the start.
    std::optional<ResultsDay> firstGameDay_;
    ResultsDay teamPlayDay_;
    bool keepOnDiskPending_ = false;                   // until the first save of the team play has looked
    std::shared_ptr<CPreviousFileCheck> serverCheck_;  // handed with each upload of the team play
    bool fullParseBusy_ = false;
    // The games counted since the last Clear, so that none is counted twice.
    std::set<const CCompetition*> counted_;
    // Posted uploader events check this before touching the run.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace norvalo
