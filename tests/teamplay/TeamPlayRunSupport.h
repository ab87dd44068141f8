#pragma once
// What the team play run tests share: a window that records what the run shows and asks, the
// evening's games written into a real game log, the parse run wired to the team play run through
// the message sync over a channel the test pumps itself, team play settings made from the shipped
// settings file, a private temporary folder for the run's files, and the results file that the
// same writer makes of the same games counted from scratch.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "log/parse/RunToEnd.h"
#include "support/WatchSupport.h"
#include "platform/CodePage.h"
#include "support/LogCapture.h"
#include "support/ParseHarness.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/ZipReader.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlayRun.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo::test {

using Clock = std::chrono::steady_clock;

// The window's side of the run: every call in order, texts as UTF-8.
class RecordingTeamPlayView : public ITeamPlayView {
public:
    void ShowWarning(const std::wstring& text) override { calls.push_back("warning: " + ToUtf8(text)); }
    void ShowError(const std::wstring& text) override { calls.push_back("error: " + ToUtf8(text)); }
    bool AskYesNo(const std::wstring& text) override {
        calls.push_back("ask: " + ToUtf8(text));
        return answer;
    }
    void ShowStandingsTab() override { calls.push_back("standings tab"); }
    void ShowSettingsTab() override { calls.push_back("settings tab"); }
    void ClearStandings() override { calls.push_back("clear standings"); }
    void SetGamesTreeTeamPlayMode(bool on) override { calls.push_back(on ? "tree mode on" : "tree mode off"); }
    void AddGame(CCompetition* competition) override { games.push_back(competition); }
    void RefreshStandings() override { ++refreshes; }
    void EnableRecount(bool enabled) override { calls.push_back(enabled ? "recount on" : "recount off"); }
    void EnableSaveResults(bool enabled) override { calls.push_back(enabled ? "save on" : "save off"); }
    void OnResultsFileSaved(const std::filesystem::path& target) override { saved.push_back(target); }
    void OnResultsFileFailed(const std::wstring& text) override { failed.push_back(ToUtf8(text)); }
    void OnPreviousResultsKept(const std::wstring& text) override { kept.push_back(ToUtf8(text)); }
    void OnUploadStarted() override { uploads.push_back("started"); }
    void OnUploadFinished(bool success, const std::wstring& errorText) override {
        uploads.push_back(success ? "finished ok" : "finished failed: " + ToUtf8(errorText));
    }

    // The message boxes only.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call.starts_with("warning: ") || call.starts_with("error: ") || call.starts_with("ask: "))
                out.push_back(call);
        return out;
    }
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    bool answer = false;
    std::vector<std::string> calls;
    std::vector<CCompetition*> games;
    int refreshes = 0;
    std::vector<std::filesystem::path> saved;
    std::vector<std::string> failed;
    std::vector<std::string> kept;
    std::vector<std::string> uploads;
};

// The end of a two-player network game between clans ICE and OWL, as the game writes it: results,
// the individual results and the biggest fish. Without `biggestFish` the log ends under
// "Isoin kala:", as it does while the game is still writing the last line.
inline void NetworkResults(PlaylogBuilder& log, const std::string& winner, int winnerGrams, const std::string& loser,
                           int loserGrams, bool biggestFish = true) {
    const auto untagged = [](const std::string& name) { return name.substr(name.find(']') + 1); };
    log.ResultsHeader();
    log.Result(1, winner, winnerGrams, true);
    log.Result(2, loser, loserGrams);
    log.OwnFish();
    log.Species("ahven", 3, winnerGrams, winnerGrams / 2);
    log.Header(untagged(loser));
    log.Species("kiiski", 4, loserGrams, loserGrams / 4);
    log.BiggestFishHeader();
    if (biggestFish) log.BiggestFish(untagged(winner), "ahven", winnerGrams / 2);
}

// A whole 30-minute network game from its start line.
inline void NetworkGame(PlaylogBuilder& log, const std::string& start, const std::string& winner, int winnerGrams,
                        const std::string& loser, int loserGrams, bool biggestFish = true) {
    log.Network(30, "Iso lampi", start);
    NetworkResults(log, winner, winnerGrams, loser, loserGrams, biggestFish);
}

// The evening's network games, each 30 minutes; ICE's Pekka and OWL's Matti take turns to win.
struct EveningGame {
    const char* start;
    const char* winner;
    int winnerGrams;
    const char* loser;
    int loserGrams;
};
inline constexpr EveningGame kEvening[] = {
    {"01.03.2011 18:05", "[ICE]Pekka", 900, "[OWL]Matti", 400},
    {"01.03.2011 18:40", "[OWL]Matti", 800, "[ICE]Pekka", 700},
    {"01.03.2011 19:15", "[ICE]Pekka", 600, "[OWL]Matti", 500},
    {"01.03.2011 19:50", "[OWL]Matti", 1200, "[ICE]Pekka", 300},
    {"01.03.2011 20:25", "[ICE]Pekka", 1000, "[OWL]Matti", 950},
};
// How CountedGames shows an evening game.
inline std::string Counted(size_t index) {
    const EveningGame& g = kEvening[index];
    const auto untagged = [](const std::string& name) { return name.substr(name.find(']') + 1); };
    return untagged(g.winner) + ":" + std::to_string(g.winnerGrams) + " " + untagged(g.loser) + ":" +
           std::to_string(g.loserGrams);
}

// The number the page gives after "Pelejä pelattu:"; -1 without one.
inline int GamesOnPage(const std::string& page) {
    static const std::regex count("pelattu:&nbsp;([0-9]+)</h1>");
    std::smatch match;
    if (!std::regex_search(page, match, count)) return -1;
    return std::stoi(match[1]);
}

// What of a results file does not depend on the moment it was written: the whole page, or the
// spreadsheet's styles and content (its meta data and the archive's stamps carry the time).
inline std::string ComparablePart(const std::filesystem::path& file, unsigned fileType) {
    if (fileType == CTeamPlaySettings::kHtml) return ReadFile(file);
    const auto entries = ReadZipEntries(file);
    if (!entries) return "(not a readable archive)";
    std::string out;
    for (const char* name : {"styles.xml", "content.xml"}) {
        const ZipEntry* entry = FindEntry(*entries, name);
        out += std::string(name) + ":\n" + (entry ? entry->bytes : std::string("(missing)")) + "\n";
    }
    return out;
}

// A game log that grows as the game writes it, a parse run that follows it, and a team play run
// listening to the parse run's events on the test's thread.
class TeamPlayRunFixture : public ::testing::Test {
protected:
    TeamPlayRunFixture() {
        tinyxml2::XMLDocument shipped;
        shipped.LoadFile(SourceTreePath("data/Norvalo.settings").c_str());
        settings.Load(shipped.RootElement()->FirstChildElement("teamplay"));
        settings.SetTitle(L"Talviliiga");
        settings.SetTeamNames({L"ICE", L"OWL"});
        styleSheet = files.Write("tyyli.css", ReadFile(SourceTreePath("data/data/teamlaystyles.css")));
        settings.SetStyleSheetFile(FromUtf8(styleSheet.string()));
        settings.SetTargetFile(FromUtf8((files.Path() / "tulokset.html").string()));
        logPath = files.Path() / "playlog.txt";
        parse.sync.AddListener(&run);
        run.SetScreenShotCapture([this](CTeamPlayScreenShot&) { captures.push_back(Clock::now()); });
    }
    ~TeamPlayRunFixture() override { parse.sync.RemoveListener(&run); }

    // The run's temporary files go to a folder of the test's own, so that what stays there shows.
    void SetUp() override {
        const char* previous = std::getenv("TMPDIR");
        hadTmp_ = previous != nullptr;
        previousTmp_ = previous ? previous : "";
        ::setenv("TMPDIR", temp.Path().c_str(), 1);
    }
    void TearDown() override {
        // Let a transfer still running end before the folder is looked at.
        run.Uploader().WaitUntilIdle(std::chrono::seconds(30));
        EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << "temporary files left behind";
        if (hadTmp_)
            ::setenv("TMPDIR", previousTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // Files (not folders: the test's own helpers make those) in the temporary folder.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
            if (!entry.is_directory()) names.push_back(entry.path().filename().string());
        return names;
    }

    // The lines written since the last flush reach the file in one write, as the game writes.
    void Flush() {
        AppendInOneWrite(logPath, game.Text().substr(flushed_));
        flushed_ = game.Text().size();
    }
    // A full parse of what the game has written so far (the program's start).
    void FullParse() {
        std::filesystem::remove(logPath);
        flushed_ = 0;
        Flush();
        ASSERT_TRUE(parse.FullRun(logPath, ParseMode::Strict));
        ASSERT_EQ(parse.run.ErrorText(), L"") << "line " << parse.run.ErrorLineNumber();
    }
    // The log tracker's continue run after the game wrote, then the posted events.
    void ContinueParse() {
        Flush();
        ASSERT_TRUE(parse.run.Continue());
        parse.channel.Pump();
    }

    // The evening's game `index`, whole or up to "Isoin kala:".
    void Play(size_t index, bool biggestFish = true) {
        const EveningGame& g = kEvening[index];
        NetworkGame(game, g.start, g.winner, g.winnerGrams, g.loser, g.loserGrams, biggestFish);
    }

    std::string LogFile() const { return ReadFile(logPath); }
    std::filesystem::path Target() const { return CTeamPlayRun::ResultsTarget(settings.GetTargetFile(), settings.GetSaveFileType()); }

    // The network games of the log that reached their results, in log order, from a parse of its own.
    struct FreshParse {
        CQueuedEventChannel channel;
        CParseThread run{channel};
        std::vector<CCompetition*> finished;
    };
    std::unique_ptr<FreshParse> ParseAgain() const {
        auto fresh = std::make_unique<FreshParse>();
        EXPECT_TRUE(RunToEnd(fresh->run, fresh->channel, logPath, false))
            << ToUtf8(fresh->run.ErrorText()) << " at line " << fresh->run.ErrorLineNumber() << ": "
            << ToUtf8(fresh->run.ErrorLine());
        for (const auto& session : fresh->run.Games().Games())
            for (CCompetition* c : session->competitions.Items())
                if (IsNetworkGame(c->gameType) && c->status == EndStatus::Normal) fresh->finished.push_back(c);
        return fresh;
    }

    // The results file of `fileType` that the writer makes of the log's finished network games
    // `picks` (positions among them) counted from scratch, as ComparablePart gives it.
    std::string FreshCount(const std::vector<size_t>& picks, unsigned fileType) const {
        const auto fresh = ParseAgain();
        CTeamPlay counted(&settings);
        for (size_t pick : picks) {
            if (pick >= fresh->finished.size()) {
                ADD_FAILURE() << "the log has no finished network game " << pick;
                return {};
            }
            counted.AddCompetition(fresh->finished[pick]);
        }
        const auto file = files.Path() / (fileType == CTeamPlaySettings::kOds ? "fresh.ods" : "fresh.html");
        EXPECT_TRUE(CreateTeamPlayWriter(fileType)->WriteResults(file, counted, settings));
        return ComparablePart(file, fileType);
    }

    // The players' names in the order the run counted its games, one game a string.
    std::vector<std::string> CountedGames() const {
        std::vector<std::string> out;
        for (const CCompetition* c : run.TeamPlay().Competitions().Items()) {
            std::string names;
            for (const auto& result : c->results.Results())
                names += (names.empty() ? "" : " ") + ToUtf8(result->player->name) + ":" + std::to_string(result->weight);
            out.push_back(names);
        }
        return out;
    }

    TempFolder files;
    TempFolder temp;
    AppLogCapture appLog;
    std::filesystem::path styleSheet;
    std::filesystem::path logPath;
    PlaylogBuilder game;
    CTeamPlaySettings settings;
    ParseHarness parse;
    RecordingTeamPlayView view;
    CTeamPlayRun run{parse.run, settings, parse.channel, view};
    std::vector<Clock::time_point> captures;

private:
    size_t flushed_ = 0;
    std::string previousTmp_;
    bool hadTmp_ = false;
};

}  // namespace norvalo::test
