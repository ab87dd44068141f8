#pragma once
// The loaded settings as the command line shows them. The FTP password itself is never shown:
// only whether one is set.
#include <nlohmann/json.hpp>

#include <string>

#include "app/AppSettings.h"

namespace norvalo {

nlohmann::ordered_json SettingsToJson(const CAppSettings& settings, const CLakeCollection& lakes,
                                      const CFishCollection& fishes);
std::string SettingsToText(const CAppSettings& settings, const CLakeCollection& lakes, const CFishCollection& fishes);

}  // namespace norvalo
