#include "cli/CliSettings.h"

#include <ostream>

#include "base/AppSettingsException.h"
#include "app/SettingsLocation.h"
#include "log/model/Units.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "teamplay/FollowedTeamPlay.h"

namespace norvalo {

std::filesystem::path ProgramSettingsFile(std::ostream& err) {
    const auto file = DefaultSettingsFilePath();
    if (!SeedSettingsFile(file, ShippedSettingsTemplate()))
        err << "norvalo-cli: " << file.string() << " is missing and could not be made from "
            << ShippedSettingsTemplate().string() << "\n";
    return file;
}

CSettingsLanguage::CSettingsLanguage(const std::filesystem::path& settingsFile) {
    CAppSettings probe(settingsFile);
    if (!probe.LoadLanguage() || probe.GetLanguage().empty()) return;
    translator_ = std::make_unique<CTranslator>();
    if (!translator_->SelectTranslation(translator_->FindTranslation(probe.GetLanguage()))) return;
    SetTranslator(translator_.get());
    RefreshUnitTexts();
}

CSettingsLanguage::~CSettingsLanguage() {
    if (!translator_ || GetTranslator() != translator_.get()) return;
    SetTranslator(nullptr);
    RefreshUnitTexts();
}

std::unique_ptr<CCliSettings> LoadCliSettings(const std::filesystem::path& file, std::ostream& err) {
    auto loaded = std::make_unique<CCliSettings>(file.empty() ? ProgramSettingsFile(err) : file);
    try {
        loaded->settings.Load(loaded->lakes, loaded->fishes);
    } catch (const CAppSettingsException& error) {
        // The user's message box text: what happened and why.
        err << ToUtf8(TranslateText(L"Ohjelman asetusten lataus epäonnistui")) << "!!!\n"
            << ToUtf8(error.Message()) << "\n";
        return nullptr;
    }
    return loaded;
}

void SeedCatalogs(CParseThread& run, const CCliSettings& settings) {
    SeedCatalogs(run, settings.lakes, settings.fishes);
}

}  // namespace norvalo
