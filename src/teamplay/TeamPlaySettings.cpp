/*
 * Holds every team play setting, reads it from and writes it to one XML element through the
 * settingsxml helpers, and tracks edits through its own changed flag plus those of the nested
 * screenshot, server and live page objects. Load runs the setters field by field and clears every
 * changed mark last, so freshly read values count as unedited. Save rebuilds the element from
 * nothing, in a fixed order, each value after its comment. CopyFrom and IsEqual walk the same
 * fields as Load and Save, and GetTitle builds a display title when none is stored.
 */
#include "teamplay/TeamPlaySettings.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/AppLog.h"
#include "base/SettingsXml.h"
#include "base/Translator.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"
#include "teamplay/StoredPath.h"

namespace norvalo {

namespace xml = settingsxml;

namespace {
// The largest unsigned value; a point child holding exactly this number is left out of the list it
// would have joined.
constexpr unsigned kSkippedPoint = 0xFFFFFFFF;

// Trims each name, drops empty ones and drops any name already taken, keeping the first one in its
// original order: {" Pike", "Pike ", "", "Perch"} gives {"Pike", "Perch"}.
std::vector<std::wstring> CleanTeamNames(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> clean;
    for (const auto& name : names) {
        std::wstring trimmed = Trim(name);
        // The repeat test runs on the trimmed text, so names that differ only in outer spaces
        // count as repeats, while a difference in case keeps both.
        if (!trimmed.empty() && std::find(clean.begin(), clean.end(), trimmed) == clean.end())
            clean.push_back(std::move(trimmed));
    }
    return clean;
}

// Children are numbered from 1; one that does not read as a number stands for its own number, the
// largest number stands for none. Values may repeat: two places can be worth the same points.
std::optional<std::vector<unsigned>> ReadPointList(const tinyxml2::XMLElement* parent, const char* list,
                                                   const char* item) {
    // A missing list gives nullopt, so Load keeps the current points; a present but empty list
    // gives an empty vector that replaces them.
    const auto* element = xml::Child(parent, list);
    if (!element) return std::nullopt;
    std::vector<unsigned> values;
    unsigned number = 0;
    for (const auto* child = element->FirstChildElement(item); child; child = child->NextSiblingElement(item)) {
        // The counter rises for every child, skipped ones too, so a fallback always matches the
        // child's own position: "7", 4294967295, "abc" gives {7, 3}.
        ++number;
        const unsigned value = xml::ScanUnsigned(xml::ElementText(child)).value_or(number);
        if (value != kSkippedPoint) values.push_back(value);
    }
    return values;
}

// One item per value in stored order; an empty vector still writes the list element, which
// ReadPointList reads back as an empty list.
void AddPointList(tinyxml2::XMLElement* parent, const char* list, const char* item, const std::vector<unsigned>& values) {
    auto* element = xml::AddElement(parent, list);
    for (unsigned value : values) xml::AddUnsigned(element, item, value);
}
}  // namespace

// Reset sets the style sheet to the shipped file and resets the nested objects, which the member
// initializers alone do not.
CTeamPlaySettings::CTeamPlaySettings() {
    Reset();
}

std::wstring CTeamPlaySettings::DefaultStyleSheetFile() {
    return PathToText(ShippedFilesFolder() / "data" / "teamlaystyles.css");
}

void CTeamPlaySettings::Reset() {
    SetExactText(title_, {});
    SetPublicCompetition(false);
    SetInternalCompetition(false);
    SetAllPlayers(false);
    SetPointCount(kDefaultPointCount);
    SetTeamNames({});
    SetCountByPosition(true);
    SetDeuceLargestFish(false);
    SetPlacingPoints({});
    SetFishPoints({});
    SetSaveAdditionalInfo(false);
    SetUploadFileType(kHtml);
    SetSaveFileType(kHtml);
    SetGameResults(true);
    SetScoreboard(true);
    SetCap(true);
    SetIndividualResults(true);
    SetKeepInactivePlayers(false);
    SetSave(false);
    SetSaveFrequent(false);
    SetTargetFile({});
    SetStyleSheetFile(DefaultStyleSheetFile());
    SetTakeScreenShot(false);
    screenShot_.Reset();
    SetUpload(false);
    SetUploadFrequent(false);
    server_.Reset();
    livePage_.Reset();
    // Cleared last, so the setter calls above do not leave the object marked as edited.
    ClearChangedMarks();
}

// The same four flags that IsChanged combines; clearing only the own one would leave IsChanged
// true after a nested edit.
void CTeamPlaySettings::ClearChangedMarks() {
    SetChanged(false);
    screenShot_.SetChanged(false);
    server_.SetChanged(false);
    livePage_.SetChanged(false);
}

bool CTeamPlaySettings::IsChanged() const {
    return CTrackChangeObject::IsChanged() || screenShot_.IsChanged() || server_.IsChanged() ||
           livePage_.IsChanged();
}

void CTeamPlaySettings::Load(const tinyxml2::XMLElement* teamplay) {
    SetExactText(title_, xml::ReadText(teamplay, "teamplaytitle"));  // as the file spells it
    if (const auto* teams = xml::Child(teamplay, "teams"))
        ReadTeams(teams);
    else
        CAppLog::GetInstance().PrintWarning(L"Could not team settings!!! Required element not found: <%s>",
                                            std::wstring(L"teams"));
    SetCountByPosition(xml::ReadBool(teamplay, "countbyposition", true));
    SetSaveAdditionalInfo(xml::ReadBool(teamplay, "saveadditionalinfo", false));
    SetDeuceLargestFish(xml::ReadBool(teamplay, "deucelargestfish", false));
    SetKeepInactivePlayers(xml::ReadBool(teamplay, "keepinactiveplayers", false));
    if (auto points = ReadPointList(teamplay, "points", "point")) AssignNumbers(placingPoints_, std::move(*points));
    if (auto points = ReadPointList(teamplay, "fishpoints", "fishpoint")) AssignNumbers(fishPoints_, std::move(*points));
    // This child may be absent, as may the savetodisk and uploadtoserver children below; each is
    // passed on without a check.
    const auto* saveinfo = xml::Child(teamplay, "saveinfo");
    SetGameResults(xml::ReadBool(saveinfo, "gameresults", true));
    SetScoreboard(xml::ReadBool(saveinfo, "scoreboard", true));
    SetCap(xml::ReadBool(saveinfo, "cap", true));
    SetIndividualResults(xml::ReadBool(saveinfo, "individualresults", true));
    ReadSaveToDisk(xml::Child(teamplay, "savetodisk"));
    SetTakeScreenShot(xml::ReadBool(teamplay, "takescreenshot", false));
    screenShot_.Load(xml::Child(teamplay, "tpscreenshot"));
    ReadUploadToServer(xml::Child(teamplay, "uploadtoserver"));
    livePage_.Load(xml::Child(teamplay, "livepage"));
    // Whatever the setters above marked, the loaded state counts as unedited.
    ClearChangedMarks();
}

void CTeamPlaySettings::ReadTeams(const tinyxml2::XMLElement* teams) {
    SetInternalCompetition(xml::ReadBool(teams, "internalcompetition", false));
    SetPublicCompetition(xml::ReadBool(teams, "publiccompetition", false));
    // SetPointCount clamps again, so even a larger stored value ends up as at most kMaxPointCount.
    SetPointCount(xml::ReadUnsigned(teams, "pointcount", kDefaultPointCount, kMaxPointCount));
    SetAllPlayers(xml::ReadBool(teams, "allplayers", false));
    const auto* teamnames = xml::Child(teams, "teamnames");
    // The competition flags, point count and all-players flag above are already applied; only the
    // team names keep their previous value.
    if (!teamnames) {
        CAppLog::GetInstance().PrintWarning(L"Could not teams!!! Required element not found: <%s>",
                                            std::wstring(L"teamnames"));
        return;
    }
    std::vector<std::wstring> names;
    // Only teamname children are read; blanks and repeats among them are dropped by SetTeamNames.
    for (const auto* name = teamnames->FirstChildElement("teamname"); name; name = name->NextSiblingElement("teamname"))
        names.push_back(xml::ElementText(name));
    SetTeamNames(names);
}

void CTeamPlaySettings::ReadSaveToDisk(const tinyxml2::XMLElement* savetodisk) {
    const auto* css = xml::Child(savetodisk, "teamplaycss");
    // A present element is resolved through ResolveStoredPath, and Save writes the path back
    // through StoredPath; without the element the shipped style sheet is used.
    SetStyleSheetFile(css ? ResolveStoredPath(xml::ElementText(css)) : DefaultStyleSheetFile());
    SetSave(xml::ReadBool(savetodisk, "save", false));
    SetSaveFrequent(xml::ReadBool(savetodisk, "savefrequent", false));
    SetTargetFile(xml::ReadText(savetodisk, "targetfile"));
    // SetSaveFileType clamps too, so any value above kOds becomes kOds.
    SetSaveFileType(xml::ReadUnsigned(savetodisk, "savefiletype", kHtml, kOds));
    auto& log = CAppLog::GetInstance();
    // Logged after the setters, so the log shows the values actually stored.
    log.Print(L"Teamplay save file: %s\n", targetFile_);
    log.Print(L"Teamplay HTML-header file: %s\n", styleSheetFile_);
}

void CTeamPlaySettings::ReadUploadToServer(const tinyxml2::XMLElement* uploadtoserver) {
    SetUpload(xml::ReadBool(uploadtoserver, "upload", false));
    SetUploadFrequent(xml::ReadBool(uploadtoserver, "uploadfrequent", false));
    SetUploadFileType(xml::ReadUnsigned(uploadtoserver, "uploadfiletype", kHtml, kOds));
    // The server reads its keys from the same uploadtoserver element, next to the upload flags;
    // SaveUploadToServer writes them there too.
    server_.Load(uploadtoserver);
}

// Save leaves the changed marks as they are.
void CTeamPlaySettings::Save(tinyxml2::XMLElement* teamplay) {
    // The element is rebuilt from nothing, so saving twice does not duplicate children and any
    // child not written below is gone.
    teamplay->DeleteChildren();
    xml::AddCommentedText(teamplay, " Teamplay title ", "teamplaytitle", title_);
    SaveTeams(teamplay);
    xml::AddCommentedBool(teamplay, " Whether points will be counted by position or by weight (true = by position) ", "countbyposition", countByPosition_);
    xml::AddCommentedBool(teamplay, " Whether to save points or weight to results ", "saveadditionalinfo", saveAdditionalInfo_);
    xml::AddCommentedBool(teamplay, " Whether to resolve players position by largesh in tie situation ", "deucelargestfish", deuceLargestFish_);
    xml::AddCommentedBool(teamplay, " Whether to keep inactive players in the competition ", "keepinactiveplayers", keepInactivePlayers_);
    xml::AddComment(teamplay, " Player points ");
    AddPointList(teamplay, "points", "point", placingPoints_);
    xml::AddComment(teamplay, " Largest fish points ");
    AddPointList(teamplay, "fishpoints", "fishpoint", fishPoints_);
    SaveInfo(teamplay);
    SaveToDisk(teamplay);
    xml::AddCommentedBool(teamplay, R"( If "true", automatic screenshot will be taken from results after each game )", "takescreenshot", takeScreenShot_);
    xml::AddComment(teamplay, " Teamplay automatic screenshots ");
    // Each nested object gets its own child element, under the same name Load looks up.
    screenShot_.Save(xml::AddElement(teamplay, "tpscreenshot"));
    SaveUploadToServer(teamplay);
    xml::AddComment(teamplay, " Live standings page for a stream ");
    livePage_.Save(xml::AddElement(teamplay, "livepage"));
}

void CTeamPlaySettings::SaveTeams(tinyxml2::XMLElement* teamplay) const {
    xml::AddComment(teamplay, " Team settings ");
    auto* teams = xml::AddElement(teamplay, "teams");
    xml::AddCommentedBool(teams, R"( If "true", only team players will be counted )", "internalcompetition", internalCompetition_);
    xml::AddCommentedBool(teams, R"( If "true", all players in the game participate )", "publiccompetition", publicCompetition_);
    xml::AddCommentedUnsigned(teams, " How many players in the team can have points ", "pointcount", pointCount_);
    xml::AddCommentedBool(teams, R"( If "true", all players in the team can have points )", "allplayers", allPlayers_);
    xml::AddComment(teams, " Saved team names ");
    auto* teamnames = xml::AddElement(teams, "teamnames");
    // The names are already cleaned, so reading them back through SetTeamNames gives the same
    // list.
    for (const auto& name : teamNames_) xml::AddText(teamnames, "teamname", name);
}

void CTeamPlaySettings::SaveInfo(tinyxml2::XMLElement* teamplay) const {
    xml::AddComment(teamplay, " What kind of information about teamplay will be stored/uploaded ");
    auto* saveinfo = xml::AddElement(teamplay, "saveinfo");
    xml::AddCommentedBool(saveinfo, R"( If "true", the results of each competition will be stored )", "gameresults", gameResults_);
    xml::AddCommentedBool(saveinfo, R"( If "true", the players scoreboard will be stored )", "scoreboard", scoreboard_);
    xml::AddCommentedBool(saveinfo, R"( If "true", the cap to leader in scoreboard will be stored )", "cap", cap_);
    xml::AddCommentedBool(saveinfo, R"( If "true", the individual results of each competition will be stored )", "individualresults", individualResults_);
}

void CTeamPlaySettings::SaveToDisk(tinyxml2::XMLElement* teamplay) const {
    xml::AddComment(teamplay, " Store results on the disk ");
    auto* savetodisk = xml::AddElement(teamplay, "savetodisk");
    xml::AddCommentedText(savetodisk, " HTML file header of teamplay results file ", "teamplaycss", StoredPath(styleSheetFile_));
    xml::AddCommentedBool(savetodisk, R"( If "true", teamplay results will be stored on the disk  )", "save", save_);
    xml::AddCommentedBool(savetodisk, R"( If "true", the results will be stored after each game )", "savefrequent", saveFrequent_);
    xml::AddCommentedText(savetodisk, " File name and path, where teamplay results will be stored ", "targetfile", targetFile_);
    // The numbers written match the FileType values, which the setters keep within kHtml to kOds.
    xml::AddCommentedUnsigned(savetodisk, " Save file format. 0 = HTML, 1 = ODS ", "savefiletype", saveFileType_);
}

void CTeamPlaySettings::SaveUploadToServer(tinyxml2::XMLElement* teamplay) const {
    xml::AddComment(teamplay, " Upload results to FTP-Server ");
    auto* uploadtoserver = xml::AddElement(teamplay, "uploadtoserver");
    xml::AddCommentedBool(uploadtoserver, R"( If "true", teamplay results will uploaded to server )", "upload", upload_);
    xml::AddCommentedBool(uploadtoserver, R"( If "true", the results will be uploaded after each game )", "uploadfrequent", uploadFrequent_);
    xml::AddCommentedUnsigned(uploadtoserver, " Upload file format. 0 = HTML, 1 = ODS ", "uploadfiletype", uploadFileType_);
    server_.Save(uploadtoserver);
}

// AssignNumbers is called only when the lists differ, so copying an equal list leaves the member
// untouched.
void CTeamPlaySettings::SetNumbers(std::vector<unsigned>& member, const std::vector<unsigned>& values) {
    if (member != values) AssignNumbers(member, values);
}

void CTeamPlaySettings::CopyFrom(const CTeamPlaySettings& other) {
    // Copying onto itself changes nothing and returns at once.
    if (this == &other) return;
    SetExactText(title_, other.title_);
    SetPublicCompetition(other.publicCompetition_);
    SetInternalCompetition(other.internalCompetition_);
    SetAllPlayers(other.allPlayers_);
    SetPointCount(other.pointCount_);
    // Copied without cleaning: team names are only ever set through SetTeamNames or this line, so
    // the other object's names are already trimmed and free of repeats.
    if (teamNames_ != other.teamNames_) AssignTexts(teamNames_, other.teamNames_);
    SetCountByPosition(other.countByPosition_);
    SetDeuceLargestFish(other.deuceLargestFish_);
    SetNumbers(placingPoints_, other.placingPoints_);
    SetNumbers(fishPoints_, other.fishPoints_);
    SetSaveAdditionalInfo(other.saveAdditionalInfo_);
    SetUploadFileType(other.uploadFileType_);
    SetSaveFileType(other.saveFileType_);
    SetGameResults(other.gameResults_);
    SetScoreboard(other.scoreboard_);
    SetCap(other.cap_);
    SetIndividualResults(other.individualResults_);
    SetKeepInactivePlayers(other.keepInactivePlayers_);
    SetSave(other.save_);
    SetSaveFrequent(other.saveFrequent_);
    SetTargetFile(other.targetFile_);
    SetStyleSheetFile(other.styleSheetFile_);
    SetTakeScreenShot(other.takeScreenShot_);
    // Nested objects copy through their own CopyFrom, which keeps their own changed flags.
    screenShot_.CopyFrom(other.screenShot_);
    SetUpload(other.upload_);
    SetUploadFrequent(other.uploadFrequent_);
    server_.CopyFrom(other.server_);
    livePage_.CopyFrom(other.livePage_);
}

bool CTeamPlaySettings::IsEqual(const CTeamPlaySettings& other) const {
    // Only the title is compared ignoring case ("Cup" equals "CUP"); team names and file paths
    // must match exactly.
    return EqualsIgnoreCase(title_, other.title_) && publicCompetition_ == other.publicCompetition_ &&
           internalCompetition_ == other.internalCompetition_ && allPlayers_ == other.allPlayers_ &&
           pointCount_ == other.pointCount_ && teamNames_ == other.teamNames_ &&
           countByPosition_ == other.countByPosition_ && deuceLargestFish_ == other.deuceLargestFish_ &&
           placingPoints_ == other.placingPoints_ && fishPoints_ == other.fishPoints_ &&
           saveAdditionalInfo_ == other.saveAdditionalInfo_ && uploadFileType_ == other.uploadFileType_ &&
           saveFileType_ == other.saveFileType_ && gameResults_ == other.gameResults_ &&
           scoreboard_ == other.scoreboard_ && cap_ == other.cap_ && individualResults_ == other.individualResults_ &&
           keepInactivePlayers_ == other.keepInactivePlayers_ && save_ == other.save_ &&
           saveFrequent_ == other.saveFrequent_ && targetFile_ == other.targetFile_ &&
           styleSheetFile_ == other.styleSheetFile_ && takeScreenShot_ == other.takeScreenShot_ &&
           screenShot_.IsEqual(other.screenShot_) && upload_ == other.upload_ &&
           uploadFrequent_ == other.uploadFrequent_ && server_.IsEqual(other.server_) &&
           livePage_.IsEqual(other.livePage_);
}

// Fails the build if either limit changes so that a title allowed here could be longer than what
// the log keeps.
static_assert(CTeamPlaySettings::kMaxTitleLength <= CParseThread::kMaxTeamPlayNameLength,
              "a title the settings allow is never cut in the game's log");

// Two translated phrases joined with the limit, currently 200.
std::wstring CTeamPlaySettings::TitleTooLongText() {
    return FormatWide(L"%s!!!\n%s: %u.", TranslateText(L"Tiimipelin nimi on liian pitkä"),
                      TranslateText(L"Nimen suurin sallittu pituus merkkeinä"), static_cast<unsigned>(kMaxTitleLength));
}

// The first rule that applies wins: a stored title after trimming, then the public competition,
// then the internal one with its first team, then exactly two teams. With both flags set the
// public title is used; teams {"Pike", "Perch"} and no flag give "Tiimipeli: Pike - Perch", while
// three teams give plain "Tiimipeli".
std::wstring CTeamPlaySettings::GetTitle() const {
    std::wstring title = Trim(title_);
    if (!title.empty()) return title;
    if (publicCompetition_) return L"Julkinen kilpailu";
    if (internalCompetition_) {
        const std::wstring internal = L"Tiimin sisäinen kilpailu";
        return teamNames_.empty() ? internal : FormatWide(L"%s: [%s]", internal, teamNames_.front());
    }
    if (teamNames_.size() == 2) return FormatWide(L"%s: %s - %s", std::wstring(L"Tiimipeli"), teamNames_[0], teamNames_[1]);
    return L"Tiimipeli";
}

void CTeamPlaySettings::SetPointCount(unsigned count) {
    // Clamped rather than refused: 40 is stored as 31.
    SetValue(pointCount_, std::min(count, kMaxPointCount));
}

void CTeamPlaySettings::SetTeamNames(const std::vector<std::wstring>& names) {
    // The cleaning happens before the assignment, so teamNames_ never holds blanks or repeats.
    AssignTexts(teamNames_, CleanTeamNames(names));
}

void CTeamPlaySettings::SetPlacingPoints(const std::vector<unsigned>& points) {
    AssignNumbers(placingPoints_, points);
}

void CTeamPlaySettings::SetFishPoints(const std::vector<unsigned>& points) {
    AssignNumbers(fishPoints_, points);
}

void CTeamPlaySettings::SetUploadFileType(unsigned type) {
    // Any value above kOds is stored as kOds, so 7 becomes 1.
    SetValue(uploadFileType_, std::min<unsigned>(type, kOds));
}

void CTeamPlaySettings::SetSaveFileType(unsigned type) {
    SetValue(saveFileType_, std::min<unsigned>(type, kOds));
}

}  // namespace norvalo
