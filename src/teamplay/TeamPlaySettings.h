#pragma once
// Everything that defines a team play: its title, the teams, the scoring rules, what the results file
// holds, where it is stored and uploaded, and the screenshot after each game. Lives in the `teamplay`
// element of the settings file.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "base/TrackChangeObject.h"
#include "capture/ScreenShot.h"
#include "publish/ServerSettings.h"
#include "teamplay/LivePageSettings.h"

namespace norvalo {

class CTeamPlaySettings : public CTrackChangeObject {
public:
    enum FileType : unsigned { kHtml = 0, kOds = 1 };
    static constexpr unsigned kDefaultPointCount = 4;
    static constexpr unsigned kMaxPointCount = 31;

    CTeamPlaySettings();

    // Every value to its default, the server and screenshot settings too; clears the changed marks.
    void Reset();
    // Reads the `teamplay` element. Missing keys take their defaults, except that a missing `teams`,
    // `teamnames`, `points` or `fishpoints` leaves what it holds as it was. Clears the changed marks.
    void Load(const tinyxml2::XMLElement* teamplay);
    // Replaces the children of `teamplay` with every value, each after its comment.
    void Save(tinyxml2::XMLElement* teamplay);
    void CopyFrom(const CTeamPlaySettings& other);
    bool IsEqual(const CTeamPlaySettings& other) const;
    bool IsChanged() const override;

    // The title to show: the stored one, or one made of the kind of competition and its teams.
    std::wstring GetTitle() const;

    // The title goes into the game's log at the start and the end of every team play, and into
    // every results file: a longer one is refused where the settings are made and at the start.
    static constexpr size_t kMaxTitleLength = 200;
    bool IsTitleTooLong() const { return GetTitle().size() > kMaxTitleLength; }
    // What the user is told about a title that is too long (Finnish, through the translator).
    static std::wstring TitleTooLongText();

    // The style sheet that ships with the program.
    static std::wstring DefaultStyleSheetFile();

    const std::wstring& GetStoredTitle() const { return title_; }
    bool IsPublicCompetition() const { return publicCompetition_; }
    bool IsInternalCompetition() const { return internalCompetition_; }
    bool GetAllPlayers() const { return allPlayers_; }
    unsigned GetPointCount() const { return pointCount_; }
    const std::vector<std::wstring>& GetTeamNames() const { return teamNames_; }
    bool GetCountByPosition() const { return countByPosition_; }
    bool GetDeuceLargestFish() const { return deuceLargestFish_; }
    const std::vector<unsigned>& GetPlacingPoints() const { return placingPoints_; }
    const std::vector<unsigned>& GetFishPoints() const { return fishPoints_; }
    bool GetSaveAdditionalInfo() const { return saveAdditionalInfo_; }
    unsigned GetUploadFileType() const { return uploadFileType_; }
    unsigned GetSaveFileType() const { return saveFileType_; }
    bool GetGameResults() const { return gameResults_; }
    bool GetScoreboard() const { return scoreboard_; }
    bool GetCap() const { return cap_; }
    bool GetIndividualResults() const { return individualResults_; }
    bool GetKeepInactivePlayers() const { return keepInactivePlayers_; }
    bool GetSave() const { return save_; }
    bool GetSaveFrequent() const { return saveFrequent_; }
    const std::wstring& GetTargetFile() const { return targetFile_; }
    const std::wstring& GetStyleSheetFile() const { return styleSheetFile_; }
    bool GetTakeScreenShot() const { return takeScreenShot_; }
    bool GetUpload() const { return upload_; }
    bool GetUploadFrequent() const { return uploadFrequent_; }
    const CTeamPlayScreenShot& GetScreenShot() const { return screenShot_; }
    CTeamPlayScreenShot& GetScreenShot() { return screenShot_; }
    const CServerSettings& GetServer() const { return server_; }
    CServerSettings& GetServer() { return server_; }
    const CLivePageSettings& GetLivePage() const { return livePage_; }
    CLivePageSettings& GetLivePage() { return livePage_; }

    void SetTitle(const std::wstring& title) { SetText(title_, title); }
    void SetPublicCompetition(bool value) { SetBool(publicCompetition_, value); }
    void SetInternalCompetition(bool value) { SetBool(internalCompetition_, value); }
    void SetAllPlayers(bool value) { SetBool(allPlayers_, value); }
    void SetPointCount(unsigned count);
    // Trimmed; empty names and repeats (case-sensitive) are left out.
    void SetTeamNames(const std::vector<std::wstring>& names);
    void SetCountByPosition(bool value) { SetBool(countByPosition_, value); }
    void SetDeuceLargestFish(bool value) { SetBool(deuceLargestFish_, value); }
    // Kept as given, repeats too: the n-th value is what the n-th place (or fish) earns, and two
    // places may earn the same points.
    void SetPlacingPoints(const std::vector<unsigned>& points);
    void SetFishPoints(const std::vector<unsigned>& points);
    void SetSaveAdditionalInfo(bool value) { SetBool(saveAdditionalInfo_, value); }
    void SetUploadFileType(unsigned type);
    void SetSaveFileType(unsigned type);
    void SetGameResults(bool value) { SetBool(gameResults_, value); }
    void SetScoreboard(bool value) { SetBool(scoreboard_, value); }
    void SetCap(bool value) { SetBool(cap_, value); }
    void SetIndividualResults(bool value) { SetBool(individualResults_, value); }
    void SetKeepInactivePlayers(bool value) { SetBool(keepInactivePlayers_, value); }
    void SetSave(bool value) { SetBool(save_, value); }
    void SetSaveFrequent(bool value) { SetBool(saveFrequent_, value); }
    // File names keep their case: the file system tells them apart.
    void SetTargetFile(const std::wstring& path) { SetExactText(targetFile_, path); }
    void SetStyleSheetFile(const std::wstring& path) { SetExactText(styleSheetFile_, path); }
    void SetTakeScreenShot(bool value) { SetBool(takeScreenShot_, value); }
    void SetUpload(bool value) { SetBool(upload_, value); }
    void SetUploadFrequent(bool value) { SetBool(uploadFrequent_, value); }

private:
    void ReadTeams(const tinyxml2::XMLElement* teams);
    void ReadSaveToDisk(const tinyxml2::XMLElement* savetodisk);
    void ReadUploadToServer(const tinyxml2::XMLElement* uploadtoserver);
    void SaveTeams(tinyxml2::XMLElement* teamplay) const;
    void SaveInfo(tinyxml2::XMLElement* teamplay) const;
    void SaveToDisk(tinyxml2::XMLElement* teamplay) const;
    void SaveUploadToServer(tinyxml2::XMLElement* teamplay) const;
    void SetNumbers(std::vector<unsigned>& member, const std::vector<unsigned>& values);
    void ClearChangedMarks();

    std::wstring title_;
    bool publicCompetition_ = false;
    bool internalCompetition_ = false;
    bool allPlayers_ = false;
    unsigned pointCount_ = kDefaultPointCount;
    std::vector<std::wstring> teamNames_;
    bool countByPosition_ = true;
    bool deuceLargestFish_ = false;
    std::vector<unsigned> placingPoints_;
    std::vector<unsigned> fishPoints_;
    bool saveAdditionalInfo_ = false;
    unsigned uploadFileType_ = kHtml;
    unsigned saveFileType_ = kHtml;
    bool gameResults_ = true;
    bool scoreboard_ = true;
    bool cap_ = true;
    bool individualResults_ = true;
    bool keepInactivePlayers_ = false;
    bool save_ = false;
    bool saveFrequent_ = false;
    std::wstring targetFile_;
    std::wstring styleSheetFile_;
    bool takeScreenShot_ = false;
    CTeamPlayScreenShot screenShot_;
    bool upload_ = false;
    bool uploadFrequent_ = false;
    CServerSettings server_;
    CLivePageSettings livePage_;
};

}  // namespace norvalo
