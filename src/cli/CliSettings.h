#pragma once
// The settings file a command works with, loaded as the desktop program loads it at start-up:
// the language it names is installed for the command's lifetime, so messages read as the user
// expects.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

#include "app/AppSettings.h"
#include "app/Translator.h"
#include "log/model/Catalogs.h"

namespace norvalo {

// The program's own settings file: beside the program in a portable install, otherwise in the
// user's configuration folder, made from the shipped template on first use.
std::filesystem::path ProgramSettingsFile(std::string_view command, std::ostream& err);

// Installs the translation the settings file names (if any) until destroyed.
class CSettingsLanguage {
public:
    explicit CSettingsLanguage(const std::filesystem::path& settingsFile);
    ~CSettingsLanguage();
    CSettingsLanguage(const CSettingsLanguage&) = delete;
    CSettingsLanguage& operator=(const CSettingsLanguage&) = delete;

private:
    std::unique_ptr<CTranslator> translator_;
};

// A loaded settings file with its language installed and its lake and species catalogs.
struct CCliSettings {
    explicit CCliSettings(const std::filesystem::path& file) : settings(file), language(file) {}
    CAppSettings settings;
    CSettingsLanguage language;
    CLakeCollection lakes;
    CFishCollection fishes;
};

class CParseThread;

// Gives a parse run the settings' lake and species catalogs before its first run, as the desktop
// program does, so the records name lakes and species by their catalog titles.
void SeedCatalogs(CParseThread& run, const CCliSettings& settings);

// Loads `file` (the program's own settings file when empty). A file that does not load is
// reported on `err` as the desktop's message box says it (the Finnish heading, or the chosen
// language's, and the sentence of what is wrong); the result is then empty.
std::unique_ptr<CCliSettings> LoadCliSettings(std::string_view command, const std::filesystem::path& file,
                                              std::ostream& err);

// The team play rules count nobody when they name no team and the team play is not a public
// competition: says so on `err`, with how to fix it. True when it warned.
bool WarnWhenNobodyCounts(std::string_view command, const CCliSettings& settings, std::ostream& err);

}  // namespace norvalo
