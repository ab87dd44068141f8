#include "teamplay/TeamPlayRun.h"

#include <system_error>
#include <utility>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "log/model/Enumerations.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/EventChannel.h"
#include "platform/FileChecks.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReplace.h"
#include "platform/LocalTime.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/TempFile.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {
namespace {

constexpr std::string_view kTempPrefix = "PTP";

bool IsCountableGame(const CCompetition* competition) {
    return competition && IsNetworkGame(competition->gameType) && competition->status == EndStatus::Normal;
}

ResultsDay DayOf(const DateTime& time) {
    return {time.year, time.month, time.day};
}

}  // namespace

CTeamPlayRun::CTeamPlayRun(CParseThread& parse, CTeamPlaySettings& settings, IEventChannel& channel,
                           ITeamPlayView& view)
    : parse_(parse),
      settings_(settings),
      channel_(channel),
      view_(view),
      ownEngine_(std::make_unique<CTeamPlay>(&settings)),
      teamPlay_(*ownEngine_),
      uploader_(&settings.GetServer()),
      screenShots_(channel) {
    uploader_.AddListener(this);
}

CTeamPlayRun::CTeamPlayRun(CParseThread& parse, CTeamPlaySettings& settings, IEventChannel& channel,
                           ITeamPlayView& view, CTeamPlay& engine)
    : parse_(parse),
      settings_(settings),
      channel_(channel),
      view_(view),
      teamPlay_(engine),
      uploader_(&settings.GetServer()),
      screenShots_(channel) {
    teamPlay_.SetSettings(&settings);
    uploader_.AddListener(this);
}

CTeamPlayRun::~CTeamPlayRun() {
    *alive_ = false;
    // After this no uploader event reaches the run, not even from the uploader's destructor.
    uploader_.RemoveListener(this);
}

void CTeamPlayRun::SetScreenShotCapture(CDelayedScreenShot::Capture capture) {
    screenShots_.SetCapture(std::move(capture));
}

bool CTeamPlayRun::IsParsing() const { return parse_.IsRunning() || fullParseBusy_; }

// --- starting ------------------------------------------------------------------------------------

bool CTeamPlayRun::Refuse(const std::wstring& text, bool asError) {
    if (asError)
        view_.ShowError(text);
    else
        view_.ShowWarning(text);
    view_.ShowSettingsTab();
    return false;
}

bool CTeamPlayRun::CheckSettings() {
    // A settings file written by hand or by another program may hold any title.
    if (settings_.IsTitleTooLong()) return Refuse(CTeamPlaySettings::TitleTooLongText(), true);

    const std::wstring& styleSheet = settings_.GetStyleSheetFile();
    // Read as every results page will read it: the page carries the whole style sheet and is shown
    // to others, so a huge file or one its owner keeps from others is refused here already.
    std::string ignored;
    std::error_code problem;
    if (styleSheet.empty() || !ReadFileShownToOthers(PathFromText(styleSheet), ignored, problem)) {
        std::wstring why = TranslateText(L"Tiimipelin tulosten html-header tiedostoa ei löydy");
        if (problem == std::errc::file_too_large)
            why = TranslateText(L"Tiimipelin tulosten html-header tiedosto on yli 1 Mt");
        else if (problem == MakeFileProblem(FileProblem::kPrivate))
            why = TranslateText(L"Tiimipelin tulosten html-header tiedostoa saa lukea vain sen omistaja");
        return Refuse(FormatWide(L"%s!!!\n%s.", why, styleSheet));
    }

    // The file name on the server is a name; the folder setting holds the folders.
    if (settings_.GetUpload()) {
        if (const std::wstring problem = settings_.GetServer().FileNameProblem(); !problem.empty())
            return Refuse(problem + L"!!!", true);
    }

    if (!settings_.IsPublicCompetition()) {
        const auto& names = settings_.GetTeamNames();
        if (names.empty())
            return Refuse(
                FormatWide(L"%s!!!\n%s.", TranslateText(L"Yhtään tiimiä ei ole määritetty"),
                           TranslateText(L"Määrittele vähintään yksi tiimi tiimipelin asetukset välilehdellä")));
        std::set<std::wstring> seen;
        for (const std::wstring& name : names)
            if (!seen.insert(ToLower(Trim(name))).second)
                return Refuse(
                    FormatWide(L"%s: %s!!!", TranslateText(L"Määritetty tiimi esiintyy jo tiimilistassa"), name));
    }

    if (settings_.GetCountByPosition() && settings_.GetPlacingPoints().empty())
        return Refuse(FormatWide(L"%s!!!\n%s.", TranslateText(L"Sijoitusten pisteitä ei ole määritetty"),
                                 TranslateText(L"Määrittele pisteet tiimipelin asetukset välilehdellä")),
                      true);

    if (settings_.IsInternalCompetition() && settings_.GetTeamNames().size() >= 2) {
        const std::wstring question = FormatWide(
            L"%s!!!\n%s.\n\n%s?",
            TranslateText(L"Aloitat tiimin sisäisen kilpailun mutta enemmän kui yksi tiimi on määritetty"),
            TranslateText(L"Vain ensimmäinen tiimi listassa huomioidaan"), TranslateText(L"Haluatko jatkaa"));
        if (!view_.AskYesNo(question)) {
            view_.ShowSettingsTab();
            return false;
        }
    }
    return true;
}

bool CTeamPlayRun::ClaimLog() {
    const std::filesystem::path& log = parse_.LogPath();
    if (log.empty()) return true;
    auto& appLog = CAppLog::GetInstance();
    const LockAttempt attempt = logLock_.TryLock(log);
    switch (attempt.outcome) {
        case LockAttempt::Outcome::Taken: return true;
        case LockAttempt::Outcome::Failed:
            // A file system without locks must not keep the organiser from the evening.
            appLog.PrintWarning(L"Could not lock the game log %s for the teamplay: %s\n", PathToText(log),
                                SystemErrorText(attempt.error));
            return true;
        case LockAttempt::Outcome::HeldElsewhere: break;
    }
    const LockHolder& holder = attempt.holder;
    appLog.Print(L"Teamplay not started: another teamplay follows the game log %s (process %u %s)\n", PathToText(log),
                 holder.processId, holder.programName);
    std::wstring text = FormatWide(
        L"%s!!!",
        TranslateText(L"Tiimipeliä ei voi käynnistää, koska toinen tiimipeli seuraa jo samaa Selmikko 2 logia"));
    if (holder.processId != 0) {
        const std::wstring program =
            holder.programName.empty() ? TranslateText(L"tuntematon ohjelma") : holder.programName;
        text += FormatWide(L"\n%s: %s (%s %u)", TranslateText(L"Sitä pitää käynnissä"), program,
                           TranslateText(L"prosessi"), holder.processId);
    }
    text += FormatWide(L"\n%s: %s\n%s.", TranslateText(L"Logi"), PathToText(log),
                       TranslateText(L"Lopeta se ensin tai käytä toista logia"));
    view_.ShowWarning(text);
    return false;
}

bool CTeamPlayRun::CanStart() {
    if (IsParsing()) {
        view_.ShowWarning(FormatWide(
            L"%s!!!\n%s.", TranslateText(L"Tiimipeliä ei voi käynnistää koska Selmikko login parsinta kesken"),
            TranslateText(L"Odota kunnes logi on parsittu ja yritä uudelleen")));
        return false;
    }
    if (!ClaimLog()) return false;
    if (!CheckSettings()) {
        logLock_.Release();
        return false;
    }
    return true;
}

std::wstring CTeamPlayRun::UnfinishedText(size_t finishedGames) const {
    const CParseThread::UnfinishedTeamPlay& open = *parse_.Unfinished();
    return FormatWide(
        L"%s: %s (%s %s)!!!\n%s: %u.\n\n%s?\n%s.", TranslateText(L"Logissa on kesken jäänyt tiimipeli"), open.name,
        TranslateText(L"aloitettu"), open.startedAt, TranslateText(L"Sen aloitusmerkinnän jälkeen päättyneitä pelejä"),
        static_cast<unsigned>(finishedGames),
        TranslateText(L"Jatketaanko sitä laskien pelit sen aloitusmerkinnästä alkaen, vai aloitetaanko uusi "
                      L"tiimipeli"),
        TranslateText(L"Uusi tiimipeli säilyttää ensin edellisen tulostiedoston päivätyllä nimellä"));
}

bool CTeamPlayRun::StartTeamPlay() {
    if (IsRunning() || !CanStart()) return false;
    keepRule_ = KeepRule::AnotherTeamPlay;
    if (const auto& open = parse_.Unfinished()) {
        std::vector<CCompetition*> collected;
        if (open->firstGame) CollectGames(open->firstGame, 0, collected);
        CAppLog::GetInstance().Print(
            L"The game log %s ends in an unfinished teamplay \"%s\" started %s, %u games "
            L"finished after its start marker\n",
            PathToText(parse_.LogPath()), open->name, open->startedAt, static_cast<unsigned>(collected.size()));
        switch (view_.AskAboutUnfinished(UnfinishedText(collected.size()))) {
            case UnfinishedChoice::Continue: return ContinueUnfinished();
            case UnfinishedChoice::StartNew:
                // The unfinished team play's file carries the same title and day as the new one's:
                // it is kept all the same, for the organiser chose to leave it.
                keepRule_ = KeepRule::AnyGames;
                CAppLog::GetInstance().Print(L"A new teamplay is started over the unfinished one\n");
                break;
            case UnfinishedChoice::Cancel: logLock_.Release(); return false;
        }
    }
    Begin();
    return true;
}

void CTeamPlayRun::Begin() {
    view_.ClearStandings();
    view_.SetGamesTreeTeamPlayMode(true);
    view_.ShowStandingsTab();
    settings_.GetScreenShot().Activate();

    teamPlay_.Clear();
    counted_.clear();
    teamPlay_.SetSettings(&settings_);
    teamPlay_.SetRunning(true);
    teamPlay_.NotifyStarted();

    // The previous evening's results are kept before this team play's first file replaces them,
    // on disk and on the server, whenever that first file comes (the settings may change).
    teamPlayDay_ = firstGameDay_.value_or(DayOf(DateTime::Now()));
    keepOnDiskPending_ = true;
    serverCheck_ = MakeServerCheck();

    view_.EnableRecount(true);
    view_.EnableSaveResults(true);

    // An empty standings page goes out at once, unless the counted games follow at once.
    if (!continuingWithGames_) SaveAndUpload(settings_.GetSave(), settings_.GetUpload());
    if (startingFromEntry_) return;

    // The game in progress joins the team play when its results are still to come.
    parse_.StartTeamPlay(teamPlay_.GetTitle());
    if (parse_.IsTeamPlayMarked()) view_.AddGame(parse_.CurrentCompetition());
}

CCompetition* CTeamPlayRun::CollectGames(CCompetition* from, unsigned count,
                                         std::vector<CCompetition*>& collected) const {
    // The network game the parse still has open: its results are still to come. A game that was
    // given up never gets any, so it is not shown as waiting for them.
    CCompetition* pending = nullptr;
    bool reached = false;
    for (const auto& game : parse_.Games().Games()) {
        if (!reached && game.get() != from->game) continue;
        for (CCompetition* candidate : game->competitions.Items()) {
            if (!reached && candidate != from) continue;
            reached = true;
            if (!IsNetworkGame(candidate->gameType)) continue;
            // The game the parse still has open is counted when it completes, like any later game.
            if (candidate == parse_.CurrentCompetition()) {
                pending = candidate;
            } else if (candidate->status == EndStatus::Normal) {
                collected.push_back(candidate);
                if (count != 0 && collected.size() == count) return nullptr;
            }
        }
    }
    return pending;
}

void CTeamPlayRun::FeedGames(const std::vector<CCompetition*>& collected, CCompetition* pending) {
    teamPlay_.Clear();
    counted_.clear();
    for (CCompetition* game : collected) {
        view_.AddGame(game);
        if (game == collected.back())
            OnGameCompleted(game);  // the after-game actions once, without a screenshot
        else
            CountGames({game});
    }
    if (pending) view_.AddGame(pending);
}

bool CTeamPlayRun::StartFromEntry(CCompetition* competition, unsigned count) {
    if (!competition || IsRunning()) return false;
    std::vector<CCompetition*> collected;
    CCompetition* pending = CollectGames(competition, count, collected);
    if (collected.empty() && !pending) {
        view_.ShowWarning(TranslateText(L"Yhtään tiimipeliin sopivaa kilpailua ei löytynyt"));
        return false;
    }
    if (!CanStart()) return false;
    keepRule_ = KeepRule::AnotherTeamPlay;
    startingFromEntry_ = true;
    firstGameDay_ = DayOf((collected.empty() ? pending : collected.front())->startTime);
    Begin();
    firstGameDay_.reset();
    FeedGames(collected, pending);
    startingFromEntry_ = false;
    return true;
}

bool CTeamPlayRun::ContinueUnfinished() {
    const CParseThread::UnfinishedTeamPlay open = *parse_.Unfinished();
    std::vector<CCompetition*> collected;
    CCompetition* pending = open.firstGame ? CollectGames(open.firstGame, 0, collected) : nullptr;
    CAppLog::GetInstance().Print(L"The unfinished teamplay \"%s\" goes on with %u games counted\n", open.name,
                                 static_cast<unsigned>(collected.size()));
    startingFromEntry_ = true;
    continuingWithGames_ = !collected.empty();
    // Its results file is its own when it has the title and the day of its first game.
    if (!collected.empty() || pending)
        firstGameDay_ = DayOf((collected.empty() ? pending : collected.front())->startTime);
    Begin();
    firstGameDay_.reset();
    parse_.ContinueUnfinishedTeamPlay();
    FeedGames(collected, pending);
    continuingWithGames_ = false;
    startingFromEntry_ = false;
    return true;
}

// --- counting ------------------------------------------------------------------------------------

bool CTeamPlayRun::IsCounted(const CCompetition* competition) const { return counted_.contains(competition); }

void CTeamPlayRun::CountGames(const std::vector<CCompetition*>& competitions) {
    for (CCompetition* competition : competitions) {
        teamPlay_.AddCompetition(competition);
        counted_.insert(competition);
    }
}

void CTeamPlayRun::Recount() {
    if (!IsRunning() || !CheckSettings()) return;
    const std::vector<CCompetition*> games = teamPlay_.Competitions().Items();
    teamPlay_.Clear();
    counted_.clear();
    if (games.empty()) {
        view_.RefreshStandings();
        return;
    }
    CountGames({games.begin(), games.end() - 1});
    OnGameCompleted(games.back());
}

void CTeamPlayRun::OnGameCompleted(CCompetition* competition) {
    if (IsParsing() || !IsRunning() || !IsCountableGame(competition)) return;
    // A game reaches the run once however its completion was reported.
    if (IsCounted(competition)) return;
    if (!startingFromEntry_ && settings_.GetTakeScreenShot()) screenShots_.Request(settings_.GetScreenShot());
    CountGames({competition});
    view_.RefreshStandings();
    SaveAndUpload(settings_.GetSave() && settings_.GetSaveFrequent(),
                  settings_.GetUpload() && settings_.GetUploadFrequent());
}

// --- results file and upload ----------------------------------------------------------------------

std::filesystem::path CTeamPlayRun::ResultsTarget(const std::wstring& targetFile, unsigned fileType) {
    if (targetFile.empty()) return {};
    std::filesystem::path target = PathFromText(targetFile);
    if (fileType == CTeamPlaySettings::kOds) return target.replace_extension("ods");
    const std::wstring extension = ToLower(PathToText(target.extension()));
    if (extension != L".html" && extension != L".htm") target.replace_extension("html");
    return target;
}

void CTeamPlayRun::ReportWriteFailure(const std::wstring& destination, const std::wstring& cause) {
    CAppLog::GetInstance().PrintError(L"Could not write teamplay results file %s: %s\n", destination, cause);
    view_.OnResultsFileFailed(FormatWide(
        L"%s: %s (%s)", TranslateText(L"Tiimipelin tulostiedoston kirjoitus epäonnistui"), destination, cause));
}

std::filesystem::path CTeamPlayRun::WriteTemporaryResults(unsigned fileType, const std::wstring& destination) {
    std::error_code error;
    CTempFileGuard file(CreatePrivateTempFile(kTempPrefix, ".tmp", "", error));
    if (file.Path().empty()) {
        ReportWriteFailure(destination, L"Could not create a temporary file: " + SystemErrorText(error));
        return {};
    }
    const auto writer = CreateTeamPlayWriter(fileType);
    if (!writer->WriteResults(file.Path(), teamPlay_, settings_)) {
        // A page cut short must not replace the good one, here or on the server.
        ReportWriteFailure(destination, writer->ErrorText());
        return {};
    }
    return file.Release();
}

void CTeamPlayRun::ReplaceTarget(const std::filesystem::path& written, const std::filesystem::path& target) {
    if (target.empty()) {
        CAppLog::GetInstance().Print(L"Teamplay results file is not defined");
        return;
    }
    std::error_code error;
    if (!ReplaceFileWithCopy(target, written, error)) {
        const std::wstring reason = ReplaceFailureText(target, error);
        CAppLog::GetInstance().Print(L"Could not copy teamplay file: %s\n", reason);
        view_.OnResultsFileFailed(FormatWide(L"%s: %s (%s)",
                                             TranslateText(L"Tiimipelin tulostiedoston kirjoitus epäonnistui"),
                                             PathToText(target), reason));
        return;
    }
    view_.OnResultsFileSaved(target);
}

bool CTeamPlayRun::SaveResultsTo(const std::filesystem::path& chosen, std::wstring& errorText) {
    const std::wstring extension = ToLower(FromUtf8(chosen.extension().string()));
    const bool html = extension == L".html" || extension == L".htm";
    std::filesystem::path target = chosen;
    if (!html) target.replace_extension("ods");
    const unsigned fileType = html ? CTeamPlaySettings::kHtml : CTeamPlaySettings::kOds;

    std::error_code error;
    CTempFileGuard written(CreatePrivateTempFile(kTempPrefix, ".tmp", "", error));
    if (written.Path().empty()) {
        errorText = SystemErrorText(error.value());
        return false;
    }
    const auto writer = CreateTeamPlayWriter(fileType);
    if (!writer->WriteResults(written.Path(), teamPlay_, settings_)) {
        errorText = writer->ErrorText();
        return false;
    }
    if (!ReplaceFileWithCopy(target, written.Path(), error)) {
        errorText = ReplaceFailureText(target, error);
        return false;
    }
    CAppLog::GetInstance().Print(L"Teamplay results saved to %s\n", PathToText(target));
    return true;
}

bool CTeamPlayRun::KeepPreviousOnDisk(const std::filesystem::path& target) {
    if (!keepOnDiskPending_ || target.empty()) return true;
    const KeptResults kept = KeepPreviousResultsFile(target, settings_.GetTitle(), teamPlayDay_, keepRule_);
    auto& log = CAppLog::GetInstance();
    switch (kept.outcome) {
        case KeptResults::Outcome::Failed:
            log.PrintError(L"Could not keep the previous teamplay results file %s: %s\n", PathToText(target),
                           kept.error);
            view_.OnResultsFileFailed(
                FormatWide(L"%s: %s (%s)", TranslateText(L"Edellisen tiimipelin tulostiedostoa ei voitu säilyttää"),
                           PathToText(target), kept.error));
            return false;  // tried again before the next save
        case KeptResults::Outcome::Kept:
            log.Print(L"Previous teamplay results file %s kept as %s\n", PathToText(target), PathToText(kept.keptAs));
            view_.OnPreviousResultsKept(FormatWide(
                L"%s: %s", TranslateText(L"Edellisen tiimipelin tulokset säilytettiin"), PathToText(kept.keptAs)));
            break;
        case KeptResults::Outcome::KeptBefore:
            log.Print(L"Previous teamplay results file %s was kept before as %s\n", PathToText(target),
                      PathToText(kept.keptAs));
            break;
        case KeptResults::Outcome::NothingToKeep: break;
    }
    keepOnDiskPending_ = false;
    return true;
}

std::shared_ptr<CPreviousFileCheck> CTeamPlayRun::MakeServerCheck() const {
    // The check runs on the uploader's worker: it gets the title and the day, not the run.
    return std::make_shared<CPreviousFileCheck>(
        [title = settings_.GetTitle(), day = teamPlayDay_, rule = keepRule_](
            std::string_view bytes, const std::wstring& fileName, unsigned attempt) -> std::wstring {
            if (!HoldsAnotherTeamPlay(bytes, title, day, rule)) return {};
            return DatedResultsName(fileName, *ReadResultsIdentity(bytes)->firstGameDay, attempt);
        },
        kMostDatedNames);
}

void CTeamPlayRun::HandToUploader(const std::filesystem::path& file) {
    // Files written while a transfer runs wait in the uploader's queue and go in order.
    if (!uploader_.Enqueue(file, true, serverCheck_)) {
        CAppLog::GetInstance().Print(L"Could not hand teamplay results file to the uploader\n");
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

void CTeamPlayRun::SaveAndUpload(bool save, bool upload) {
    if (!save && !upload) return;
    const unsigned saveType = settings_.GetSaveFileType();
    const unsigned uploadType = settings_.GetUploadFileType();
    std::filesystem::path reusable;  // the saved file, when it is also the one to upload
    if (save) {
        const std::filesystem::path target = ResultsTarget(settings_.GetTargetFile(), saveType);
        const std::wstring destination = target.empty() ? settings_.GetTargetFile() : PathToText(target);
        CTempFileGuard written(WriteTemporaryResults(saveType, destination));
        if (!written.Path().empty()) {
            if (KeepPreviousOnDisk(target)) ReplaceTarget(written.Path(), target);
            if (upload && uploadType == saveType) reusable = written.Release();
        } else if (uploadType == saveType) {
            upload = false;  // the upload would be the same broken file
        }
    }
    if (upload) {
        const std::filesystem::path file =
            reusable.empty() ? WriteTemporaryResults(uploadType, settings_.GetServer().GetFileName()) : reusable;
        if (!file.empty()) HandToUploader(file);
    }
}

// --- stopping -------------------------------------------------------------------------------------

void CTeamPlayRun::StopTeamPlay() {
    if (!IsRunning()) return;
    teamPlay_.SetRunning(false);
    teamPlay_.NotifyEnded();
    settings_.GetScreenShot().Deactivate();
    view_.SetGamesTreeTeamPlayMode(false);
    view_.ShowStandingsTab();
    view_.EnableRecount(false);

    // Standings still waiting are of no use now: newer ones follow. The transfer under way is let
    // end: cut off, its standings would be lost (the server keeps the page before them, whole), or
    // land after the final one. When the files went up after each game, a dropped file held newer
    // standings than the server will get, so the final file goes up then too.
    const bool droppedNewer = uploader_.DropQueued() > 0;
    SaveAndUpload(settings_.GetSave() && !settings_.GetSaveFrequent(),
                  settings_.GetUpload() && (!settings_.GetUploadFrequent() || droppedNewer));

    std::optional<DateTime> endTime;
    if (teamPlay_.EndTime()) endTime = DateTime::FromSerialSeconds(*teamPlay_.EndTime());
    parse_.EndTeamPlay(endTime);
    // After the end marker: a team play started next on the same log writes its start after it.
    logLock_.Release();
}

std::wstring CTeamPlayRun::DroppedTeamPlayText() const {
    std::wstring text =
        FormatWide(L"%s!!!\n%s.", TranslateText(L"Tiimipeli päättyi, koska Selmikko 2 logi luettiin uudelleen alusta"),
                   TranslateText(L"Näin käy, kun logi korvataan toisella tai lyhenee, tai kun se parsitaan uudelleen"));
    const std::filesystem::path target = ResultsTarget(settings_.GetTargetFile(), settings_.GetSaveFileType());
    if (settings_.GetSave() && !target.empty())
        text += FormatWide(L"\n%s: %s", TranslateText(L"Tulostiedosto jäi levylle sellaisenaan"), PathToText(target));
    if (settings_.GetUpload()) text += FormatWide(L"\n%s.", TranslateText(L"Palvelimen tulossivu jäi sellaisenaan"));
    return text;
}

void CTeamPlayRun::DropTeamPlay() {
    const bool wasRunning = IsRunning();
    teamPlay_.SetRunning(false);
    if (wasRunning) teamPlay_.NotifyEnded();
    // The dropped team play's waiting standings do not go up after it. A transfer under way ends by
    // itself: cut off, its standings would be lost. (A stopped team play's final file is left to
    // go up.)
    if (wasRunning) uploader_.DropQueued();
    logLock_.Release();
    teamPlay_.Clear();
    counted_.clear();
    settings_.GetScreenShot().Deactivate();
    view_.SetGamesTreeTeamPlayMode(false);
    view_.ClearStandings();
    // A log read again with no team play running leaves the window on the tab the user is on.
    if (wasRunning) view_.ShowStandingsTab();
    view_.EnableRecount(false);
    if (!wasRunning) return;
    CAppLog::GetInstance().Print(L"Teamplay ended: the game log is read again from its start\n");
    // The organiser must not find out from an empty standings tab. The message waits until the
    // event that ended the team play has reached every window: a message box shown from within it
    // would let the next events of the log overtake it.
    channel_.Post([this, alive = alive_, text = DroppedTeamPlayText()] {
        if (*alive) view_.ShowWarning(text);
    });
}

// --- events ---------------------------------------------------------------------------------------

void CTeamPlayRun::OnLogCleared(bool /*fromWorker*/) { DropTeamPlay(); }

void CTeamPlayRun::OnParseStarted(bool /*fromWorker*/) { fullParseBusy_ = true; }

void CTeamPlayRun::OnParseFinished(bool /*failed*/, bool /*fromWorker*/) { fullParseBusy_ = false; }

void CTeamPlayRun::OnCompetitionCompleted(CCompetition* competition, bool fromWorker) {
    // Games a full parse replays are history, not games of this evening. Through the message sync
    // they arrive on the UI thread, where the full parse's own start and end bracket them.
    if (fromWorker) return;
    OnGameCompleted(competition);
}

void CTeamPlayRun::OnUploadStarted(const CServerSettings& /*settings*/) {
    channel_.Post([this, alive = alive_] {
        if (*alive) UploadStartedOnUiThread();
    });
}

void CTeamPlayRun::OnUploadFinished(const CServerSettings& /*settings*/, bool success) {
    // The uploader's error text belongs to this transfer only until the next one starts.
    channel_.Post([this, alive = alive_, success, errorText = success ? std::wstring() : uploader_.GetErrorText()] {
        if (*alive) UploadFinishedOnUiThread(success, errorText);
    });
}

void CTeamPlayRun::UploadStartedOnUiThread() { view_.OnUploadStarted(); }

void CTeamPlayRun::UploadFinishedOnUiThread(bool success, const std::wstring& errorText) {
    if (IsRunning()) view_.OnUploadFinished(success, errorText);
}

}  // namespace norvalo
