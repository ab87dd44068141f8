#pragma once
// Where the settings file lives. A portable install (the shipped files beside the executable, in a
// folder the user may write) keeps it next to the program; an installed program keeps it in the
// user's configuration folder, seeded from the shipped template on first start.
#include <filesystem>

namespace norvalo {

inline constexpr const char* kSettingsFileName = "Norvalo.settings";

// The settings file the program uses. Nothing is created here.
std::filesystem::path DefaultSettingsFilePath();

// The template that ships with the program.
std::filesystem::path ShippedSettingsTemplate();

// Makes sure the settings file exists: a missing file is copied from the template (its folder is
// created). False when the file is missing and cannot be made; an existing file is never touched.
bool SeedSettingsFile(const std::filesystem::path& settingsFile, const std::filesystem::path& shippedTemplate);

}  // namespace norvalo
