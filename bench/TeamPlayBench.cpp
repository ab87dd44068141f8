// A league season in one run: 500 finished network games of 12 players (four clans of three, with
// catches of several species) counted into the standings, then both results files written.
//   norvalo-teamplay-bench [--games N] [--folder DIR]
// Prints the time of each step and the peak memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppLog.h"
#include "platform/PathText.h"
#include "support/CompetitionBuilder.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace norvalo;

namespace {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak resident set size of this process so far; on Linux `getrusage` reports `ru_maxrss` in
// kilobytes.
long PeakKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Deterministic but varied results: every player's catch changes from game to game.
void AddGame(test::CompetitionBuilder& games, int number) {
    // Player `p` belongs to clan `p % 4`, so the 12 players form four clans of three, and the
    // first four clan names match the team names set in `main`.
    static const wchar_t* const kClans[] = {L"ICE", L"OWL", L"Äijät", L"Hauki"};
    static const wchar_t* const kSpecies[] = {L"ahven", L"hauki", L"kiiski", L"särki", L"made"};
    // Every fifth game (numbers 4, 9, 14, …) is counted as `AllSpeciesQuantity`; all the others
    // are `Normal`.
    const auto type = number % 5 == 4 ? CompetitionType::AllSpeciesQuantity : CompetitionType::Normal;
    auto& game = games.Game(type, 60);
    for (int player = 0; player < 12; ++player) {
        // The seed mixes the game and player numbers so that each player's catch changes between
        // games. For example, game 0, player 1: 104729 % 9973 = 4999.
        const int seed = (number * 7919 + player * 104729) % 9973;
        // The multiplication binds before `%`, so this is 500 + (seed·3 mod 12000), which lies in
        // 500…12499. For seed 4999: 14997 % 12000 = 2997, giving 3497 grams.
        const int grams = 500 + seed * 3 % 12000;
        const std::wstring name = L"[" + std::wstring(kClans[player % 4]) + L"]Pelaaja" + std::to_wstring(player);
        std::vector<test::Catch> catches;
        for (int s = 0; s < 3; ++s) {
            // Integer division drops the remainder. With 3497 grams each share is 1165, so the
            // three catches add up to 3495 rather than the stated total.
            const int share = grams / 3;
            // Each of the three catches takes the next of the five species after the seed, so one
            // player never repeats a species within a game.
            catches.push_back({kSpecies[(seed + s) % 5], 1 + (seed + s) % 6, share, share / 2 + s});
        }
        games.Result(game, name, grams, catches, seed % 97 == 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int gameCount = 500;
    fs::path folder = fs::temp_directory_path() / "norvalo-teamplay-bench";
    // Options are read in pairs. An unknown option is skipped together with its value, and a
    // trailing option without a value is ignored. `atoi` turns a non-numeric count into 0 games.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--games") gameCount = std::atoi(argv[i + 1]);
        else if (option == "--folder") folder = argv[i + 1];
    }
    fs::create_directories(folder);
    CAppLog::GetInstance().OpenAt(folder / "bench.log");

    CTeamPlaySettings settings;
    settings.SetTeamNames({L"ICE", L"OWL", L"Äijät", L"Hauki"});
    settings.SetPlacingPoints({10, 8, 6, 5, 4, 3, 2, 1});
    settings.SetFishPoints({3, 2, 1});
    settings.SetPointCount(2);
    settings.SetDeuceLargestFish(true);
    settings.SetSaveAdditionalInfo(true);
    settings.SetStyleSheetFile(PathToText(folder / "style.css"));
    // The settings name this style sheet, so it is written before any results file. If it cannot
    // be opened, the run continues without it.
    std::FILE* css = std::fopen((folder / "style.css").c_str(), "w");
    if (css) {
        std::fputs("body { font-family: sans-serif; }\n", css);
        std::fclose(css);
    }

    // All games are built before the clock starts, so the counting time excludes building the
    // input.
    test::CompetitionBuilder games;
    for (int number = 0; number < gameCount; ++number) {
        AddGame(games, number);
    }
    // The timed step covers constructing `CTeamPlay` as well as adding every competition to it.
    const auto countStart = Clock::now();
    CTeamPlay teamPlay(&settings);
    for (CCompetition* competition : games.Games()) teamPlay.AddCompetition(competition);
    const double countSeconds = SecondsSince(countStart);
    std::printf("games %d, players 12: counted in %.4f s\n", gameCount, countSeconds);

    int status = 0;
    // The HTML file is written first, then the ODS file. Each is timed on its own against the same
    // counted standings.
    for (const auto& [type, name] : {std::pair{CTeamPlaySettings::kHtml, "results.html"},
                                     std::pair{CTeamPlaySettings::kOds, "results.ods"}}) {
        const auto writer = CreateTeamPlayWriter(type);
        // A missing writer is reported and sets the exit status to 1, but the other format is
        // still tried.
        if (!writer) {
            std::printf("%s: no writer\n", name);
            status = 1;
            continue;
        }
        const auto start = Clock::now();
        const bool ok = writer->WriteResults(folder / name, teamPlay, settings);
        const double seconds = SecondsSince(start);
        std::printf("%s: %s in %.4f s, %ju bytes\n", name, ok ? "written" : "FAILED", seconds,
                    static_cast<std::uintmax_t>(ok ? fs::file_size(folder / name) : 0));
        if (!ok) status = 1;
    }
    std::printf("peak memory %ld KiB\n", PeakKiB());
    return status;
}
