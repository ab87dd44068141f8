#pragma once
// The pages of the live standings: the overlay a stream's browser source shows (the standings, the
// scoreboard or both), the results page with what keeps it up to date, and the script both share.
// Every text that comes from the standings is escaped; nothing is loaded from another site.
#include <string>
#include <string_view>

namespace norvalo {

struct CLiveSnapshot;

enum class OverlayView { kAll, kTeams, kPlayers };

// `query` is what every address of the page carries along ("?token=..."), or empty.
std::string OverlayPage(const CLiveSnapshot& snapshot, OverlayView view, const std::string& query);
// The results page with the live script added before its end.
std::string LiveResultsPage(const std::string& resultsPage, const CLiveSnapshot& snapshot, const std::string& query);
// A short page linking the others.
std::string IndexPage(const std::string& query);
// The script that follows the event stream and updates the rows (or the results) in place.
std::string_view LiveScript();

}  // namespace norvalo
