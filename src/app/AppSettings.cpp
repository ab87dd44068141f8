/*
 * Keeps the application settings as an XML file whose root element must be "norvalo". `Load`
 * parses the file, rejects unreadable, malformed or foreign files by throwing
 * `CAppSettingsException`, and then reads the values. The lake and fish catalogs are filled only
 * on an object's first `Load`; later loads reset the values and leave the catalogs alone. `Save`
 * builds a new document in a fixed order and replaces the file's content with mode 0600. Listeners
 * are notified only after a successful load or save. `DiffersFrom`, `IsChanged` and
 * `DecideExitSettingsAction` tell on exit whether anything needs saving.
 */
#include "app/AppSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/AppLog.h"
#include "base/AppSettingsException.h"
#include "app/CatalogElements.h"
#include "app/SettingsLoadError.h"
#include "app/SettingsLocation.h"
#include "base/SettingsXml.h"
#include "base/Translator.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/FileReplace.h"
#include "platform/TextCase.h"

namespace norvalo {
namespace {

using namespace settingsxml;

constexpr const char* kRootName = "norvalo";

// The game keeps its logs open while it writes them; we only need to know that we can.
bool CanOpenForReadWrite(const std::wstring& path) {
    // Fails when the file is missing or cannot be opened for both reading and writing; the
    // descriptor is closed at once.
    const int descriptor = ::open(PathFromText(path).c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return false;
    ::close(descriptor);
    return true;
}

// The root of a parsed settings file, or null when it is not one.
const XMLElement* SettingsRoot(const tinyxml2::XMLDocument& document) {
    const XMLElement* root = document.RootElement();
    // The root's name must equal "norvalo" exactly, including case.
    return root && std::string_view(root->Name()) == kRootName ? root : nullptr;
}

unsigned ReadBufferSize(const XMLElement* log) {
    // A missing `<log>` element gives the default size. A read value below `kMinReadBufferSize` is
    // raised to that minimum by the `std::max` below.
    if (!log) return CAppSettings::kDefaultReadBufferSize;
    const unsigned size = ReadUnsigned(log, "readbuffersize", CAppSettings::kDefaultReadBufferSize,
                                       CAppSettings::kMaxReadBufferSize);
    return std::max(size, CAppSettings::kMinReadBufferSize);
}

}  // namespace

CAppSettings::CAppSettings() : CAppSettings(DefaultSettingsFilePath()) {}

CAppSettings::CAppSettings(std::filesystem::path settingsFile)
    : settingsFile_(std::move(settingsFile)) {
    // The values are assigned directly and the changed flag is then cleared, so a new object
    // starts unchanged.
    ResetValues();
    SetChanged(false);
}

// Leaves `settingsFile_` and `firstLoad_` as they are, so a reload keeps its file and its
// first-load state.
void CAppSettings::ResetValues() {
    safeParsing_ = false;
    readBufferSize_ = kDefaultReadBufferSize;
    screenShot_.Reset();
    language_.clear();
    gameLogFile_.clear();
    chatLogFile_.clear();
    teamPlay_.Reset();
    showToolTips_ = true;
    showLogToolTips_ = true;
}

void CAppSettings::Load(CLakeCollection& lakes, CFishCollection& fishes) {
    auto& log = CAppLog::GetInstance();
    log.Print(L"Loading application settings: %s\n", PathToText(settingsFile_));

    tinyxml2::XMLDocument document;
    std::error_code readError;
    // A set `readError` means the file itself could not be read; otherwise the XML failed to
    // parse. Each case gets its own log text and user message.
    if (const auto result = LoadDocument(document, settingsFile_, &readError); result != tinyxml2::XML_SUCCESS) {
        // The log keeps the reader's own wording; the user is told in a sentence.
        const bool unreadable = static_cast<bool>(readError);
        log.PrintError(L"Could not load application settings file!!!\n%s\n",
                       unreadable ? XmlReadErrorText(result, settingsFile_, readError) : XmlErrorText(document));
        throw CAppSettingsException(unreadable ? DescribeUnreadableSettings(settingsFile_, readError)
                                               : DescribeMalformedSettings(settingsFile_, document));
    }
    const XMLElement* root = SettingsRoot(document);
    if (!root) {
        log.WriteErrorLine(L"Unknown or invalid settings file!!!");
        throw CAppSettingsException(TranslateText(L"Tuntematon tai virheellinen asetustiedosto"));
    }
    // Catalogs are read only the first time. A later `Load` resets the values instead, so elements
    // absent from the file fall back to defaults rather than keeping old values.
    if (firstLoad_) {
        LoadLakes(root, lakes);
        LoadFishes(root, fishes);
    } else {
        ResetValues();
    }
    ReadValues(root);

    firstLoad_ = false;
    SetChanged(false);
    log.WriteLine(L"Application settings loaded");
    // Reached only when nothing above threw, so listeners never hear of a failed load.
    Notify([](IAppSettingsListener& listener) { listener.OnAppSettingsLoaded(true); });
}

void CAppSettings::ReadValues(const XMLElement* root) {
    // Goes through `SetGameLogFile`, so a path that cannot be opened is dropped and the chat log
    // path is derived afresh.
    SetGameLogFile(ReadText(root, "sk2logfile"));
    showToolTips_ = ReadBool(root, "showtooltips", true);
    showLogToolTips_ = ReadBool(root, "showlogtooltips", true);
    const XMLElement* log = Child(root, "log");
    safeParsing_ = ReadBool(log, "safeparsing", false);
    readBufferSize_ = ReadBufferSize(log);

    screenShot_.Load(Child(root, "screenshot"));
    // The screenshot settings are activated right after loading, on every successful `Load`.
    screenShot_.Activate();
    language_ = ReadText(Child(root, "userinterface"), "language");

    // Without a `<teamplay>` element, a warning is logged and the team play settings keep whatever
    // they held before this read.
    if (const XMLElement* teamPlay = Child(root, "teamplay"))
        teamPlay_.Load(teamPlay);
    else
        CAppLog::GetInstance().PrintWarning(L"Team play settings element not found: <%s>", std::wstring(L"teamplay"));
}

// Reads the file again independently and sets only `language_`. It returns false instead of
// throwing, touches neither change state nor listeners, and leaves the catalogs alone.
bool CAppSettings::LoadLanguage() {
    tinyxml2::XMLDocument document;
    if (LoadDocument(document, settingsFile_) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* language = Child(Child(SettingsRoot(document), "userinterface"), "language");
    if (!language) return false;
    language_ = ElementText(language);
    return true;
}

bool CAppSettings::Save(const CLakeCollection& lakes, const CFishCollection& fishes, std::error_code* error) {
    CAppLog::GetInstance().Print(L"Saving application settings: %s\n", PathToText(settingsFile_));

    tinyxml2::XMLDocument document;
    AddDeclaration(document);
    XMLElement* root = AddElement(&document, kRootName);
    AddCommentedText(root, " Selmikko 2 log file location ", "sk2logfile", gameLogFile_);
    AddCommentedBool(root, " Indicates, whether to show tooltips in main window ", "showtooltips", showToolTips_);
    AddCommentedBool(root, " Indicates, whether to show tooltips in log treeview ", "showlogtooltips", showLogToolTips_);
    AddComment(root, " log parsing ");
    XMLElement* log = AddElement(root, "log");
    AddComment(log, " safe parsing can handle possible structural errors in log file (for example when SK2 crashes) ");
    AddCommentedBool(log, " but safe parsing is twice slower than normal parsing ", "safeparsing", safeParsing_);
    AddComment(log, " The size of log file reading buffer, in bytes ");
    AddCommentedUnsigned(log, " Larger buffer speeds up parsing a bit (allowed range: 50KB - 5MB) ", "readbuffersize", readBufferSize_);
    AddComment(root, " Screenshots ");
    screenShot_.Save(AddElement(root, "screenshot"));
    AddComment(root, " Application UI ");
    AddText(AddElement(root, "userinterface"), "language", language_);
    AddComment(root, " TeamPlay settings ");
    teamPlay_.Save(AddElement(root, "teamplay"));
    SaveLakes(root, lakes);
    SaveFishes(root, fishes);

    // A full disk or a crash while writing must never cost the catalogs the program starts from.
    std::error_code failure;
    // On failure the optional `error` receives the cause, false is returned, and no listener is
    // notified.
    if (!ReplaceFileContent(settingsFile_, PrintDocument(document), failure, 0600)) {
        CAppLog::GetInstance().PrintError(L"Could not save application settings: %s\n",
                                          ReplaceFailureText(settingsFile_, failure));
        if (error) *error = failure;
        return false;
    }
    CAppLog::GetInstance().WriteLine(L"Application settings saved");
    Notify([](IAppSettingsListener& listener) { listener.OnAppSettingsSaved(true); });
    return true;
}

// Both paths are cleared when the game log is empty or cannot be opened. For example,
// "/home/u/sk2/log.txt" gives "/home/u/sk2/chatlog.txt". A path with no slash, or with its only
// slash first such as "/log.txt", gets no chat log, and a chat log that cannot be opened is
// cleared.
void CAppSettings::SetGameLogFile(const std::wstring& path) {
    gameLogFile_ = path;
    chatLogFile_.clear();
    if (path.empty() || !CanOpenForReadWrite(path)) {
        gameLogFile_.clear();
        return;
    }
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos || slash == 0) return;
    chatLogFile_ = path.substr(0, slash) + L"/chatlog.txt";
    if (!CanOpenForReadWrite(chatLogFile_)) chatLogFile_.clear();
}

// The screenshot and team play parts are copied through their own `CopyFrom`.
void CAppSettings::CopyFrom(const CAppSettings& other) {
    settingsFile_ = other.settingsFile_;
    safeParsing_ = other.safeParsing_;
    screenShot_.CopyFrom(other.screenShot_);
    language_ = other.language_;
    gameLogFile_ = other.gameLogFile_;
    chatLogFile_ = other.chatLogFile_;
    teamPlay_.CopyFrom(other.teamPlay_);
    showToolTips_ = other.showToolTips_;
    showLogToolTips_ = other.showLogToolTips_;
}

// The game log path is compared ignoring case. `chatLogFile_` is left out because it follows from
// the game log path.
bool CAppSettings::DiffersFrom(const CAppSettings& snapshot) const {
    return !EqualsIgnoreCase(gameLogFile_, snapshot.gameLogFile_) || safeParsing_ != snapshot.safeParsing_ ||
           language_ != snapshot.language_ || screenShot_.IsDifferent(snapshot.screenShot_) ||
           !teamPlay_.IsEqual(snapshot.teamPlay_) || showToolTips_ != snapshot.showToolTips_ ||
           showLogToolTips_ != snapshot.showLogToolTips_;
}

// Changed when this object's own flag is set or when either the screenshot or team play part
// reports a change.
bool CAppSettings::IsChanged() const {
    return CTrackChangeObject::IsChanged() || screenShot_.IsChanged() || teamPlay_.IsChanged();
}

// A value difference asks the user. Changes only in the lake or fish catalog are saved without
// asking. With neither, nothing happens.
ExitSettingsAction DecideExitSettingsAction(const CAppSettings& working, const CAppSettings& snapshot,
                                            const CLakeCollection& lakes, const CFishCollection& fishes) {
    if (working.DiffersFrom(snapshot)) return ExitSettingsAction::kAskToSave;
    if (lakes.IsChanged() || fishes.IsChanged()) return ExitSettingsAction::kSaveSilently;
    return ExitSettingsAction::kNothing;
}

}  // namespace norvalo
