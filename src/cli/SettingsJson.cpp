/*
 * Turns the loaded settings into an ordered JSON document and into a text view of that same
 * document. SettingsToJson builds the document from nested helpers: the screenshot, team play with
 * its FTP server, and the lake and fish catalogs. Keys stay in insertion order. SettingsToText
 * writes the document SettingsToJson returns, so both views show the same keys in the same order.
 * FtpSecurityName and FtpSecurityFromName map the security choice to and from its command-line
 * name.
 */
#include "cli/SettingsJson.h"

#include <sstream>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/PathText.h"

namespace norvalo {
namespace {

using Json = nlohmann::ordered_json;

// Every wide text goes through ToUtf8 before entering the JSON, since nlohmann::json holds its
// strings as UTF-8 bytes.
std::string U8(const std::wstring& text) {
    return ToUtf8(text);
}

Json TextList(const std::vector<std::wstring>& texts) {
    Json list = Json::array();
    for (const auto& text : texts) list.push_back(U8(text));
    return list;
}

// The hotkey key is present only when the screenshot can take a hot key, and it is then null when
// none is set; format is null when no format is chosen. No delay is written here: TeamPlayToJson
// adds it to the team play screenshot only.
Json ScreenShotToJson(const CScreenShot& screenShot) {
    Json json;
    if (screenShot.IsHotKeyCapable()) {
        const auto& hotKey = screenShot.GetHotKey();
        json["hotkey"] = hotKey ? Json{{"code", hotKey->GetCode()}, {"description", U8(hotKey->GetDescription())}}
                                : Json(nullptr);
    }
    json["format"] = screenShot.GetFormat() ? Json(U8(screenShot.GetFormat()->formatDescription)) : Json(nullptr);
    json["targetdir"] = U8(screenShot.GetTargetFolder());
    json["filepattern"] = U8(screenShot.GetFilePattern());
    json["width"] = screenShot.GetWidth();
    json["height"] = screenShot.GetHeight();
    json["colors"] = screenShot.GetColors();
    json["type"] = screenShot.GetCaptureType();
    return json;
}

}  // namespace

// Any value the two cases do not match, TlsWhenOffered included, falls to the final return and is
// named tls-when-offered.
const char* FtpSecurityName(FtpSecurity security) {
    switch (security) {
        case FtpSecurity::TlsRequired: return "tls-required";
        case FtpSecurity::Plain: return "plain";
        case FtpSecurity::TlsWhenOffered: break;
    }
    return "tls-when-offered";
}

// Compares against each of the three names through FtpSecurityName, so the two functions cannot
// disagree. The match is exact and case-sensitive: "TLS-required" gives nothing.
std::optional<FtpSecurity> FtpSecurityFromName(std::string_view name) {
    for (const FtpSecurity security : {FtpSecurity::TlsWhenOffered, FtpSecurity::TlsRequired, FtpSecurity::Plain})
        if (name == FtpSecurityName(security)) return security;
    return std::nullopt;
}

namespace {

// passwordset is true for any non-empty password; the password text itself is never put in the
// document.
Json ServerToJson(const CServerSettings& server) {
    return Json{{"host", U8(server.GetHost())},
                {"port", server.GetPort()},
                {"user", U8(server.GetUser())},
                {"passwordset", !server.GetPassword().empty()},
                {"serverdir", U8(server.GetServerFolder())},
                {"filename", U8(server.GetFileName())},
                {"debugmode", server.GetDebugMode()},
                {"timeout", server.GetTimeout()},
                {"security", FtpSecurityName(server.GetSecurity())},
                {"trustedcertificate", U8(server.GetTrustedCertificateFile())},
                {"url", U8(server.GetURL())}};
}

// The team play screenshot uses the shared screenshot layout plus delay, added before it is nested
// under tpscreenshot. Both teamplaytitle (GetStoredTitle) and title (GetTitle) are written.
Json TeamPlayToJson(const CTeamPlaySettings& teamPlay) {
    Json screenShot = ScreenShotToJson(teamPlay.GetScreenShot());
    screenShot["delay"] = teamPlay.GetScreenShot().GetDelay();
    return Json{{"teamplaytitle", U8(teamPlay.GetStoredTitle())},
                {"title", U8(teamPlay.GetTitle())},
                {"internalcompetition", teamPlay.IsInternalCompetition()},
                {"publiccompetition", teamPlay.IsPublicCompetition()},
                {"pointcount", teamPlay.GetPointCount()},
                {"allplayers", teamPlay.GetAllPlayers()},
                {"teamnames", TextList(teamPlay.GetTeamNames())},
                {"countbyposition", teamPlay.GetCountByPosition()},
                {"saveadditionalinfo", teamPlay.GetSaveAdditionalInfo()},
                {"deucelargestfish", teamPlay.GetDeuceLargestFish()},
                {"keepinactiveplayers", teamPlay.GetKeepInactivePlayers()},
                {"points", teamPlay.GetPlacingPoints()},
                {"fishpoints", teamPlay.GetFishPoints()},
                {"gameresults", teamPlay.GetGameResults()},
                {"scoreboard", teamPlay.GetScoreboard()},
                {"cap", teamPlay.GetCap()},
                {"individualresults", teamPlay.GetIndividualResults()},
                {"teamplaycss", U8(teamPlay.GetStyleSheetFile())},
                {"save", teamPlay.GetSave()},
                {"savefrequent", teamPlay.GetSaveFrequent()},
                {"targetfile", U8(teamPlay.GetTargetFile())},
                {"savefiletype", teamPlay.GetSaveFileType()},
                {"takescreenshot", teamPlay.GetTakeScreenShot()},
                {"tpscreenshot", screenShot},
                {"upload", teamPlay.GetUpload()},
                {"uploadfrequent", teamPlay.GetUploadFrequent()},
                {"uploadfiletype", teamPlay.GetUploadFileType()},
                {"server", ServerToJson(teamPlay.GetServer())}};
}

// Adds lakes as a list of names and fishes as objects holding the log name and the title. The
// caller's `json` is changed in place, and a copy of it is returned.
Json CatalogsToJson(const CLakeCollection& lakes, const CFishCollection& fishes, Json& json) {
    Json lakeNames = Json::array();
    for (const CLake* lake : lakes.Entries()) lakeNames.push_back(U8(lake->name));
    Json species = Json::array();
    for (const CFish* fish : fishes.Entries()) species.push_back(Json{{"name", U8(fish->logName)}, {"title", U8(fish->title)}});
    json["lakes"] = lakeNames;
    json["fishes"] = species;
    return json;
}

}  // namespace

Json SettingsToJson(const CAppSettings& settings, const CLakeCollection& lakes, const CFishCollection& fishes) {
    // JSON text is UTF-8: a name in another encoding shows its odd bytes as U+FFFD.
    Json json{{"file", U8(PathToText(settings.GetSettingsFile()))},
              {"sk2logfile", U8(settings.GetGameLogFile())},
              {"chatlogfile", U8(settings.GetChatLogFile())},
              {"showtooltips", settings.GetShowToolTips()},
              {"showlogtooltips", settings.GetShowLogToolTips()},
              {"safeparsing", settings.GetSafeParsing()},
              {"readbuffersize", settings.GetReadBufferSize()},
              {"screenshot", ScreenShotToJson(settings.GetScreenShot())},
              {"language", U8(settings.GetLanguage())},
              {"teamplay", TeamPlayToJson(settings.GetTeamPlaySettings())}};
    return CatalogsToJson(lakes, fishes, json);
}

namespace {

// Strings print without quotes; numbers, booleans and null print as their JSON text, such as 21,
// true or null.
std::string ScalarText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// A list item: a scalar as it is, a species as its name with its title when that differs.
std::string ItemText(const Json& item) {
    if (!item.is_object()) return ScalarText(item);
    // value() gives "" for a missing key. A species whose title equals its log name prints the
    // name once; name X with title Y prints as "X (Y)".
    const std::string name = item.value("name", "");
    const std::string title = item.value("title", "");
    return title == name ? name : name + " (" + title + ")";
}

// One "key: value" line per scalar, nested objects indented, lists joined on one line.
void WriteText(const Json& json, std::ostringstream& out, int depth) {
    // Two spaces per level, so depth 2 indents by four spaces.
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (const auto& [key, value] : json.items()) {
        if (value.is_object()) {
            out << indent << key << ":\n";
            WriteText(value, out, depth + 1);
        } else if (value.is_array()) {
            out << indent << key << ":";
            // Only the first item follows a single space and later ones follow ", "; an empty list
            // leaves "key:" with nothing after it.
            const char* separator = " ";
            for (const auto& item : value) {
                out << separator << ItemText(item);
                separator = ", ";
            }
            out << "\n";
        } else {
            out << indent << key << ": " << ScalarText(value) << "\n";
        }
    }
}

}  // namespace

// The text is written from the same JSON document, starting at depth 0, so it carries exactly the
// fields the JSON view shows.
std::string SettingsToText(const CAppSettings& settings, const CLakeCollection& lakes, const CFishCollection& fishes) {
    std::ostringstream out;
    WriteText(SettingsToJson(settings, lakes, fishes), out, 0);
    return out.str();
}

}  // namespace norvalo
