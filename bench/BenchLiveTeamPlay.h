#pragma once
// What the live page benchmarks share: norvalo-cli teamplay --serve started on a fresh folder of
// its own (four clans, the shipped style sheets, a log holding a session start) and the small
// helpers their figures need.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PlaylogBuilder.h"

namespace norvalo::bench {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void Append(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The games count of an event's data.
inline int GamesOf(const std::string& data) {
    std::smatch found;
    return std::regex_search(data, found, std::regex("\"games\":([0-9]+)")) ? std::stoi(found[1]) : -1;
}

inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// A team play the program follows in `folder` (emptied first): its log is folder/playlog.txt.
struct ServedTeamPlay {
    std::unique_ptr<test::ChildProcess> program;
    unsigned port = 0;  // 0: the program did not serve, and said why on standard error
};

inline ServedTeamPlay StartServedTeamPlay(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = NORVALO_SOURCE_DIR;
    std::string settings = ReadText(source / "data/Norvalo.settings");
    settings = Replaced(settings, "<teamnames/>",
                        "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname><teamname>HAUKI</teamname>"
                        "<teamname>MADE</teamname></teamnames>");
    settings = Replaced(settings, "./data/teamlaystyles.css", (source / "data/data/teamlaystyles.css").string());
    settings = Replaced(settings, "./data/liveoverlay.css", (source / "data/data/liveoverlay.css").string());
    std::ofstream(folder / "bench.settings", std::ios::binary) << settings;
    test::PlaylogBuilder start;
    start.SessionStart();
    std::ofstream(folder / "playlog.txt", std::ios::binary) << start.Text();

    const fs::path cli = NORVALO_CLI_PROGRAM;
    ServedTeamPlay served;
    served.program = std::make_unique<test::ChildProcess>(
        cli,
        std::vector<std::string>{cli.string(), "teamplay", "--settings", (folder / "bench.settings").string(),
                                 "--serve=0", (folder / "playlog.txt").string()},
        std::vector<std::string>{}, -1, folder / "out.txt", folder / "err.txt");
    for (int attempt = 0; attempt < 1000 && served.port == 0; ++attempt) {
        std::smatch found;
        const std::string out = ReadText(folder / "out.txt");
        if (std::regex_search(out, found, std::regex("Live standings: http://127\\.0\\.0\\.1:([0-9]+)/")))
            served.port = static_cast<unsigned>(std::stoul(found[1]));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (served.port == 0) std::fprintf(stderr, "the program did not serve: %s\n", ReadText(folder / "err.txt").c_str());
    return served;
}

}  // namespace norvalo::bench
