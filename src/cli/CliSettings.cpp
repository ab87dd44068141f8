/*
 * Loads the settings file a command works with in the desktop program's order: the file is found
 * or seeded from the template, its language is installed, the image encoders are listed, and only
 * then are the settings and their catalogs loaded. A failed load is reported in the installed
 * language and gives the caller nothing.
 */
#include "cli/CliSettings.h"

#include <ostream>

#include "app/SettingsLocation.h"
#include "base/AppSettingsException.h"
#include "cli/CliArguments.h"
#include "cli/CliDesktop.h"
#include "log/model/Units.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "teamplay/FollowedTeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

std::filesystem::path ProgramSettingsFile(std::string_view command, std::ostream& err) {
    const auto file = DefaultSettingsFilePath();
    // The path is returned even when seeding fails; the message only adds why the file is missing.
    if (!SeedSettingsFile(file, ShippedSettingsTemplate()))
        err << ErrorPrefix(command) << file.string() << " is missing and could not be made from "
            << ShippedSettingsTemplate().string() << "\n";
    return file;
}

CSettingsLanguage::CSettingsLanguage(const std::filesystem::path& settingsFile) {
    CAppSettings probe(settingsFile);
    // A file with no language, or whose language cannot be read, installs nothing and the texts
    // stay as written.
    if (!probe.LoadLanguage() || probe.GetLanguage().empty()) return;
    translator_ = std::make_unique<CTranslator>();
    if (!translator_->SelectTranslation(translator_->FindTranslation(probe.GetLanguage()))) return;
    SetTranslator(translator_.get());
    RefreshUnitTexts();
}

CSettingsLanguage::~CSettingsLanguage() {
    // Uninstalls only the translation this object installed that is still current: when selection
    // failed, or another translator took its place, the global one is left alone.
    if (!translator_ || GetTranslator() != translator_.get()) return;
    SetTranslator(nullptr);
    RefreshUnitTexts();
}

std::unique_ptr<CCliSettings> LoadCliSettings(std::string_view command, const std::filesystem::path& file,
                                              std::ostream& err) {
    // Building CCliSettings installs the file's language before the load, so a failure below is
    // reported in it; the language goes again when the result is destroyed, after the message.
    auto loaded = std::make_unique<CCliSettings>(file.empty() ? ProgramSettingsFile(command, err) : file);
    ListImageEncoders();  // before the settings, which look their screenshot format up among them
    try {
        loaded->settings.Load(loaded->lakes, loaded->fishes);
    } catch (const CAppSettingsException& error) {
        // The user's message box text: what happened and why.
        err << ErrorPrefix(command) << ToUtf8(TranslateText(L"Ohjelman asetusten lataus epäonnistui")) << "!!!\n"
            << ToUtf8(error.Message()) << "\n";
        return nullptr;
    }
    return loaded;
}

bool WarnWhenNobodyCounts(std::string_view command, const CCliSettings& loaded, std::ostream& err) {
    const CTeamPlaySettings& rules = loaded.settings.GetTeamPlaySettings();
    if (rules.IsPublicCompetition() || !rules.GetTeamNames().empty()) return false;
    const std::string file = loaded.settings.GetSettingsFile().string();
    err << ErrorPrefix(command) << "the team play rules of " << file
        << " name no team and are not a public competition, so no player is counted.\n"
        << ErrorPrefix(command) << "Name the teams (clan tags) in <teamplay><teams><teamnames> as"
        << " <teamname>ICE</teamname>, or set <teamplay><teams><publiccompetition> to true to count every"
        << " player; 'norvalo-cli settings show " << file << "' prints the rules, and the README shows a"
        << " minimal team play settings file.\n";
    return true;
}

void SeedCatalogs(CParseThread& run, const CCliSettings& settings) {
    SeedCatalogs(run, settings.lakes, settings.fishes);
}

}  // namespace norvalo
