/*
 * Runs the settings command. It parses an action with its optional value and FILE, loads the
 * settings, and refuses every action while the stored team play title is too long. Then it either
 * prints the settings as text or JSON, or changes them and saves. show never saves. rewrite saves
 * the settings exactly as loaded. set-password reads one line from standard input, with terminal
 * echo off when that input is a terminal. set-security and set-trusted-certificate take their
 * value from the command line. Usage errors give 2; load, input or save failures give 1.
 */
#include "cli/SettingsCommand.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>

#include "app/AppSettings.h"
#include "app/SettingsLocation.h"
#include "base/AppSettingsException.h"
#include "base/Translator.h"
#include "cli/CliArguments.h"
#include "cli/CliSettings.h"
#include "cli/SettingsJson.h"
#include "log/model/Units.h"
#include "platform/CodePage.h"
#include "platform/FileReplace.h"

namespace norvalo {
namespace {

constexpr const char* kCommand = "settings";
constexpr CommandHelp kHelp = {
    "usage: norvalo-cli settings show [--json] [FILE]\n"
    "       norvalo-cli settings rewrite [FILE]\n"
    "       norvalo-cli settings set-password [FILE]   (the password is read from standard input)\n"
    "       norvalo-cli settings set-security tls-when-offered|tls-required|plain [FILE]\n"
    "       norvalo-cli settings set-trusted-certificate PEMFILE|\"\" [FILE]\n",
    "  --json     show: print the settings as one JSON document\n"
    "  set-security  how FTP uploads protect the password: TLS when the server offers it (the\n"
    "             default), TLS required (a server without it is an error), or plain FTP (the\n"
    "             password crosses the network readable). A host written sftp://host always uses\n"
    "             SFTP, whose server key must be in ~/.ssh/known_hosts.\n"
    "  set-trusted-certificate  a PEM file of certificates trusted beside the system's own (a\n"
    "             club's self-signed server); \"\" for none\n"
    "  --help     print this help\n"
    "  FILE       the settings file; without it the program's own (beside the program in a portable\n"
    "             install, otherwise ~/.config/norvalo/Norvalo.settings)\n",
    "  norvalo-cli settings show league.settings\n"
    "  printf '%s\\n' \"$FTP_PASSWORD\" | norvalo-cli settings set-password league.settings\n"
    "  norvalo-cli settings set-security tls-required league.settings\n",
};

// The parsed command line: `file` stays empty when no FILE was given, and `value` is set only for
// the actions TakesValue accepts.
struct Arguments {
    std::string action;
    bool json = false;
    std::optional<std::string> value;  // the value of a set- action
    std::filesystem::path file;
};

// The actions that need one positional value before the optional FILE.
bool TakesValue(const std::string& action) {
    return action == "set-security" || action == "set-trusted-certificate";
}

// The arguments, or the exit code of bad usage after saying why.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
    const auto read = ReadArguments(args);
    if (read.empty()) {
        UsageError(kCommand, "which action: show, rewrite, set-password, set-security or set-trusted-certificate?",
                   kHelp, err);
        return std::nullopt;
    }
    // The first argument is always the action, whether or not it looks like an option; an option
    // there fails as an unknown action.
    Arguments parsed;
    parsed.action = read.front().text;
    if (parsed.action != "show" && parsed.action != "rewrite" && parsed.action != "set-password" &&
        !TakesValue(parsed.action)) {
        UsageError(kCommand, "unknown action '" + parsed.action + "'", kHelp, err);
        return std::nullopt;
    }
    // For a value action the first positional is the value and the next is FILE: `set-security
    // plain a.settings` gives value plain and file a.settings. Only show accepts --json, and `show
    // a b` fails on b.
    for (size_t i = 1; i < read.size(); ++i) {
        const CliArgument& arg = read[i];
        if (arg.isOption && arg.text == "--json" && parsed.action == "show") {
            parsed.json = true;
        } else if (arg.isOption) {
            UsageError(kCommand, "unknown option '" + arg.text + "' for " + parsed.action, kHelp, err);
            return std::nullopt;
        } else if (TakesValue(parsed.action) && !parsed.value) {
            parsed.value = arg.text;
        } else if (!parsed.file.empty()) {
            UsageError(kCommand, "unexpected argument '" + arg.text + "'", kHelp, err);
            return std::nullopt;
        } else {
            parsed.file = arg.text;
        }
    }
    if (TakesValue(parsed.action) && !parsed.value) {
        UsageError(kCommand, parsed.action + " needs a value", kHelp, err);
        return std::nullopt;
    }
    // The name is checked here so that RunSettingsCommand can dereference FtpSecurityFromName's
    // result without testing it again.
    if (parsed.action == "set-security" && !FtpSecurityFromName(*parsed.value)) {
        UsageError(kCommand, "unknown choice '" + *parsed.value + "': tls-when-offered, tls-required or plain",
                   kHelp, err);
        return std::nullopt;
    }
    if (!CheckNotStandardStream(kCommand, parsed.file, "settings file", err)) return std::nullopt;
    return parsed;
}

// Returns true when CAppSettings::Save succeeds. Otherwise it writes the translated failure
// message, the settings file and ReplaceFailureText for that path and error code to err, and
// returns false.
bool Save(CAppSettings& settings, const CLakeCollection& lakes, const CFishCollection& fishes, std::ostream& err) {
    std::error_code error;
    if (settings.Save(lakes, fishes, &error)) return true;
    err << ErrorPrefix(kCommand) << ToUtf8(TranslateText(L"Ohjelman asetusten tallennus epäonnistui")) << "!!!\n"
        << settings.GetSettingsFile().string() << ": " << ToUtf8(ReplaceFailureText(settings.GetSettingsFile(), error))
        << "\n";
    return false;
}

// Echo stays off while a terminal user types the password.
class CEchoOff {
public:
    // Does nothing when stdin is not a terminal or its attributes cannot be read, so piped input
    // reads unchanged. Only a successful tcsetattr sets active_, and only then does the destructor
    // restore the saved attributes. TCSAFLUSH also discards input typed before the change.
    CEchoOff() {
        if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~CEchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    bool IsActive() const { return active_; }

private:
    // The terminal attributes from before echo was cleared; they are used only while active_ is
    // true.
    termios saved_{};
    bool active_ = false;
};

// The first line of the input; an empty line clears the password, no line at all is an error, so
// that a command run without input never wipes the stored password.
std::optional<std::wstring> ReadPassword(std::istream& in, std::ostream& err) {
    // The prompt and the closing newline go to err, and only when the real standard input is a
    // terminal, so stdout stays clean and piped input gets no prompt.
    const bool terminal = &in == &std::cin && ::isatty(STDIN_FILENO);
    if (terminal) err << ToUtf8(TranslateText(L"FTP-palvelimen salasana")) << ": " << std::flush;
    std::string line;
    bool read = false;
    {
        CEchoOff echoOff;
        read = static_cast<bool>(std::getline(in, line));
    }
    if (terminal) err << "\n";
    if (!read) return std::nullopt;
    // A trailing carriage return from CRLF input is dropped, so "secret\r" is stored as "secret".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return FromUtf8(line);
}

}  // namespace

int RunSettingsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        PrintHelp(kHelp, out);
        return 0;
    }
    const auto parsed = ParseArguments(args, err);
    if (!parsed) return 2;
    // `loaded` owns the settings and both catalogs; the references below point into it and stay
    // valid for the rest of the function.
    const auto loaded = LoadCliSettings(kCommand, parsed->file, err);
    if (!loaded) return 1;
    CAppSettings& settings = loaded->settings;
    CLakeCollection& lakes = loaded->lakes;
    CFishCollection& fishes = loaded->fishes;
    // The settings are where a title too long for the game's log is refused, whatever the action.
    if (settings.GetTeamPlaySettings().IsTitleTooLong()) {
        err << ErrorPrefix(kCommand) << ToUtf8(CTeamPlaySettings::TitleTooLongText()) << "\n"
            << settings.GetSettingsFile().string() << ": <teamplaytitle>\n";
        return 1;
    }

    // show returns before any change or save, so printing never rewrites the file.
    if (parsed->action == "show") {
        if (parsed->json)
            out << SettingsToJson(settings, lakes, fishes).dump(2) << "\n";
        else
            out << SettingsToText(settings, lakes, fishes);
        return 0;
    }
    if (parsed->action == "set-password") {
        const auto password = ReadPassword(in, err);
        if (!password) {
            err << ErrorPrefix(kCommand) << "no password was given on standard input\n";
            return 1;
        }
        settings.GetTeamPlaySettings().GetServer().SetPassword(*password);
    }
    // rewrite matches neither test and goes straight to Save; the other actions change one server
    // setting first. The dereference of FtpSecurityFromName's result is covered by the name check
    // in ParseArguments.
    CServerSettings& server = settings.GetTeamPlaySettings().GetServer();
    if (parsed->action == "set-security") server.SetSecurity(*FtpSecurityFromName(*parsed->value));
    if (parsed->action == "set-trusted-certificate") server.SetTrustedCertificateFile(FromUtf8(*parsed->value));
    return Save(settings, lakes, fishes, err) ? 0 : 1;
}

}  // namespace norvalo
