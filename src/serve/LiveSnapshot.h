#pragma once
// What the live page serves of a team play at one moment: made on the UI thread from the same
// standings the results file is written from, never changed afterwards, and read by the server's
// threads through a shared pointer, so that no request ever waits for the run or the run for a
// request.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace norvalo {

class CTeamPlay;

struct CLiveSnapshot {
    // Grows with every snapshot of a program run; `runId` tells one run of the program from the next.
    uint64_t version = 0;
    std::string runId;
    size_t games = 0;
    std::string title;        // UTF-8 text, not markup
    std::string valueHeader;  // the measure the team play counts by: "Pisteet" or "Paino"
    // The rows (<tr>) of the overlay's tables, every name escaped.
    std::string teamRows;
    std::string playerRows;
    // The standings as `norvalo-cli standings --json` prints them.
    std::string json;
    // The results page as written to disk, without anything from other sites; none when it cannot
    // be made (its style sheet is gone).
    std::optional<std::string> resultsPage;
    // One line of JSON for the event stream: run, version, games, title and both tables' rows.
    std::string eventData;
};

// The snapshot of the standings as they are now.
std::shared_ptr<const CLiveSnapshot> MakeLiveSnapshot(const CTeamPlay& teamPlay, uint64_t version,
                                                      const std::string& runId);

}  // namespace norvalo
