#pragma once
// The loaded settings as the command line shows them. The FTP password itself is never shown:
// only whether one is set.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "app/AppSettings.h"

namespace norvalo {

nlohmann::ordered_json SettingsToJson(const CAppSettings& settings, const CLakeCollection& lakes,
                                      const CFishCollection& fishes);
// The FTP connection's protection as the command line names it: "tls-when-offered", "tls-required",
// "plain"; and back (nothing for another name).
const char* FtpSecurityName(FtpSecurity security);
std::optional<FtpSecurity> FtpSecurityFromName(std::string_view name);

std::string SettingsToText(const CAppSettings& settings, const CLakeCollection& lakes, const CFishCollection& fishes);

}  // namespace norvalo
