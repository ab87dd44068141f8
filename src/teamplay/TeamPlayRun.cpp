#include "teamplay/TeamPlayRun.h"

#include <system_error>
#include <utility>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "log/model/Enumerations.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/EventChannel.h"
#include "platform/FileReplace.h"
#include "platform/LocalTime.h"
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
    std::error_code ignored;
    if (styleSheet.empty() || !std::filesystem::is_regular_file(PathFromText(styleSheet), ignored))
        return Refuse(FormatWide(L"%s!!!\n%s.", TranslateText(L"Tiimipelin tulosten html-header tiedostoa ei löydy"),
                                 styleSheet));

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

bool CTeamPlayRun::StartTeamPlay() {
    if (IsRunning()) return false;
    if (IsParsing()) {
        view_.ShowWarning(FormatWide(
            L"%s!!!\n%s.", TranslateText(L"Tiimipeliä ei voi käynnistää koska Selmikko login parsinta kesken"),
            TranslateText(L"Odota kunnes logi on parsittu ja yritä uudelleen")));
        return false;
    }
    if (!CheckSettings()) return false;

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

    // An empty standings page goes out at once.
    SaveAndUpload(settings_.GetSave(), settings_.GetUpload());
    if (startingFromEntry_) return true;

    // The game in progress joins the team play when its results are still to come.
    parse_.StartTeamPlay(teamPlay_.GetTitle());
    if (parse_.IsTeamPlayMarked()) view_.AddGame(parse_.CurrentCompetition());
    return true;
}

bool CTeamPlayRun::StartFromEntry(CCompetition* competition, unsigned count) {
    if (!competition || IsRunning()) return false;
    std::vector<CCompetition*> collected;
    // The network game the parse still has open: its results are still to come. A game that was
    // given up never gets any, so it is not shown as waiting for them.
    CCompetition* pending = nullptr;
    bool full = false;
    bool reached = false;
    for (const auto& game : parse_.Games().Games()) {
        if (full) break;
        if (!reached && game.get() != competition->game) continue;
        for (CCompetition* candidate : game->competitions.Items()) {
            if (!reached && candidate != competition) continue;
            reached = true;
            if (!IsNetworkGame(candidate->gameType)) continue;
            // The game the parse still has open is counted when it completes, like any later game.
            if (candidate == parse_.CurrentCompetition()) {
                pending = candidate;
            } else if (candidate->status == EndStatus::Normal) {
                collected.push_back(candidate);
                if (count != 0 && collected.size() == count) {
                    full = true;
                    break;
                }
            }
        }
    }
    if (collected.empty() && !pending) {
        view_.ShowWarning(TranslateText(L"Yhtään tiimipeliin sopivaa kilpailua ei löytynyt"));
        return false;
    }

    startingFromEntry_ = true;
    firstGameDay_ = DayOf((collected.empty() ? pending : collected.front())->startTime);
    const bool started = StartTeamPlay();
    firstGameDay_.reset();
    if (!started) {
        startingFromEntry_ = false;
        return false;
    }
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
    const KeptResults kept = KeepPreviousResultsFile(target, settings_.GetTitle(), teamPlayDay_);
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
        [title = settings_.GetTitle(), day = teamPlayDay_](std::string_view bytes, const std::wstring& fileName,
                                                           unsigned attempt) -> std::wstring {
            if (!HoldsAnotherTeamPlay(bytes, title, day)) return {};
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
    // end: cut off, it would leave half a page on the server, or land after the final one. When the
    // files went up after each game, a dropped file held newer standings than the server will get,
    // so the final file goes up then too.
    const bool droppedNewer = uploader_.DropQueued() > 0;
    SaveAndUpload(settings_.GetSave() && !settings_.GetSaveFrequent(),
                  settings_.GetUpload() && (!settings_.GetUploadFrequent() || droppedNewer));

    std::optional<DateTime> endTime;
    if (teamPlay_.EndTime()) endTime = DateTime::FromSerialSeconds(*teamPlay_.EndTime());
    parse_.EndTeamPlay(endTime);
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
    // itself: cut off, it would leave half a page on the server. (A stopped team play's final file
    // is left to go up.)
    if (wasRunning) uploader_.DropQueued();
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
