#include "ui/main/NorvaloApp.h"

#include <curl/curl.h>

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/AppLog.h"
#include "app/AppSettings.h"
#include "app/SettingsLocation.h"
#include "base/Translator.h"
#include "platform/CodePage.h"
#include "platform/SystemVersion.h"
#include "platform/TextCase.h"
#include "base/UserMessages.h"
#include "publish/FtpLibrary.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"
#include "ui/main/MainFrame.h"
#include "ui/main/QtEventChannel.h"
#include "ui/main/SingleInstance.h"
#include "desktop/DesktopPlatform.h"

namespace norvalo {

namespace {

constexpr const wchar_t* kVersion = L"" NORVALO_VERSION;

constexpr const char* kUsage =
    "usage: norvalo [--settings FILE]\n"
    "       norvalo --help\n"
    "       norvalo --version\n"
    "\n"
    "The desktop program of Norvalo: follows the game's log (playlog.txt), shows its sessions,\n"
    "competitions and results, takes screenshots with a hot key and runs team play over network\n"
    "games.\n"
    "\n"
    "options:\n"
    "  --settings FILE   use this settings file instead of the program's own\n"
    "  --help            print this help and end\n"
    "  --version         print the program's version and end\n"
    "\n"
    "The program's own settings file is $XDG_CONFIG_HOME/norvalo/Norvalo.settings (by default\n"
    "~/.config/norvalo/), made from the installed template on the first start; a portable folder\n"
    "keeps it beside the program. Only one instance runs per user: a second start brings the\n"
    "running window to the front.\n";

// "--help" and "--version" are answered before the program needs a display; -1 otherwise.
int AnswerInformationRequest(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("norvalo %s\n", NORVALO_VERSION);
            return 0;
        }
    }
    return -1;
}

// What the core must show the user while the settings load (a hot key that cannot be registered).
class CMessageBoxUserMessages : public IUserMessages {
public:
    void ShowError(const std::wstring& text) override {
        CAppLog::GetInstance().WriteErrorLine(text);
        ShowMessage(nullptr, MessageKind::Error, Q(text));
    }
};

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ignored;
    return std::filesystem::weakly_canonical(a, ignored) == std::filesystem::weakly_canonical(b, ignored);
}

// A later start named another settings file: the running program goes on with its own.
QString OtherSettingsNotTakenText(const std::filesystem::path& own, const QString& requested) {
    return Tr(L"Norvalo on jo käynnissä!!!") + QStringLiteral("\n") +
           Tr(L"Käynnissä oleva ohjelma jatkaa omilla asetuksillaan") + QStringLiteral(": ") +
           QString::fromStdString(own.string()) + QStringLiteral(".\n") + Tr(L"Asetustiedostoa ei otettu käyttöön") +
           QStringLiteral(": ") + requested + QStringLiteral(".\n") +
           Tr(L"Sulje ohjelma ja käynnistä se uudelleen, jos haluat käyttää tätä asetustiedostoa") +
           QStringLiteral(".");
}

std::filesystem::path SettingsFileFromArguments(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--settings") == 0) return argv[i + 1];
    return {};
}

// The process-wide objects of a run, released in the reverse order of their making.
class CShutDown {
public:
    ~CShutDown() {
        if (curlResult == CURLE_OK) {
            CAppLog::GetInstance().WriteLine(L"CURL global cleanup");
            curl_global_cleanup();
        }
        SetTranslator(nullptr);
        translator.reset();
        SetUserMessages(nullptr);
        CAppLog::GetInstance().WriteLine(L"Application exit");
        CAppLog::DestroyInstance();
    }
    CURLcode curlResult = CURLE_OK;
    std::unique_ptr<CTranslator> translator;
};

}  // namespace

std::wstring StartingLanguage(bool languageFound, const std::wstring& language, bool userLanguageIsFinnish) {
    if (!languageFound && !userLanguageIsFinnish) return L"en_US";
    return language;
}

int RunNorvalo(int argc, char** argv) {
    if (const int status = AnswerInformationRequest(argc, argv); status >= 0) return status;
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Norvalo"));
    QApplication::setApplicationName(QStringLiteral("Norvalo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvalo"));
    QApplication::setApplicationVersion(QString::fromWCharArray(kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/res/128")));
    // The installed desktop entry: the desktop shows its name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("fi.norvalo.Norvalo"));

    // A second start hands over to the first before it touches anything of its own, so the running
    // instance's application log stays as it is.
    // It names the settings file it would have used, so that the first can say it keeps its own.
    const std::filesystem::path namedSettingsFile = SettingsFileFromArguments(argc, argv);
    const std::filesystem::path settingsFile =
        namedSettingsFile.empty() ? DefaultSettingsFilePath() : namedSettingsFile;
    if (CSingleInstance::HandOverToRunningInstance(settingsFile)) return 0;

    CShutDown shutDown;
    CAppLog& log = CAppLog::GetInstance();
    if (namedSettingsFile.empty()) SeedSettingsFile(settingsFile, ShippedSettingsTemplate());
    std::wstring language;
    bool languageFound = false;
    {
        CAppSettings languageOnly(settingsFile);
        languageFound = languageOnly.LoadLanguage();
        language = languageOnly.GetLanguage();
    }
    log.Print(L"Norvalo %s\r\n", std::wstring(kVersion));
    log.WriteLine(L"Initializing application...");
    log.Print(L"System version: %s\r\n", SystemVersionName());

    language = StartingLanguage(languageFound, language, QLocale::system().language() == QLocale::Finnish);
    shutDown.translator = std::make_unique<CTranslator>();
    SetTranslator(shutDown.translator.get());
    if (!language.empty()) {
        if (const CTranslationInfo* info = shutDown.translator->FindTranslation(ToUpper(language)))
            shutDown.translator->SelectTranslation(info);
    }

    CSingleInstance instance;
    if (!instance.Listen()) {
        if (!ActivateOtherInstanceWindow())
            ShowMessage(nullptr, MessageKind::Warning, Tr(L"Norvalo on jo käynnissä!!!"));
        return 0;
    }

    log.WriteLine(L"CURL Global init");
    shutDown.curlResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    // The connection test and the uploader look here: after a failed start they say so at once.
    SetFtpLibraryStartupResult(static_cast<int>(shutDown.curlResult));
    if (shutDown.curlResult != CURLE_OK)
        log.PrintError(L"Error %d initializing curl. %s\r\n", static_cast<int>(shutDown.curlResult),
                       FromUtf8(curl_easy_strerror(shutDown.curlResult)));

    CMessageBoxUserMessages userMessages;
    SetUserMessages(&userMessages);
    // Image encoders (logged), screen capture, global hot keys and window lookup.
    CDesktopPlatform desktop;

    CQtEventChannel channel;
    int exitCode = 0;
    {
        CMainFrame frame(channel, settingsFile);
        if (!frame.Create()) {
            log.WriteLine(L"Failed to create application main window!!!");
            ShowMessage(nullptr, MessageKind::Error,
                        Tr(L"Ohjelman pääikkunan luonti epäonnistui") + QStringLiteral("!!!"));
            return 1;
        }
        // Queued: the box about another settings file must not hold up the answer to the later start.
        QObject::connect(
            &instance, &CSingleInstance::ActivationRequested, &frame,
            [&frame, settingsFile](const QString& requested) {
                frame.BringToFront();
                if (!requested.isEmpty() && !SameFile(std::filesystem::path(requested.toStdString()), settingsFile))
                    ShowMessage(&frame, MessageKind::Information, OtherSettingsNotTakenText(settingsFile, requested));
            },
            Qt::QueuedConnection);
        frame.resize(1100, 760);
        frame.show();
        frame.BuildLanguageMenu();
        frame.ApplyUiTexts();
        frame.StartFirstParse();
        frame.StartTracking();
        exitCode = application.exec();
    }
    return exitCode;
}

}  // namespace norvalo
