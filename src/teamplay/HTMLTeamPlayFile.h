#pragma once
// The team play's results as one XHTML page: the organiser's style sheet embedded, the standings,
// the players' scoreboard and every game with its results and each player's catch, folded away
// behind a plus sign. The page stands alone: it loads nothing from other sites.
#include <optional>
#include <string>

#include "teamplay/TeamPlayWriter.h"

namespace norvalo {

class CHTMLTeamPlayFile : public ITeamPlayWriter {
public:
    bool WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                      const CTeamPlaySettings& settings) override;
};

// The page WriteResults writes, in memory. Without `withValidatorBadge` the page leaves out the
// validator's badge, whose picture comes from another site. Nothing when the style sheet cannot be
// read; why is in `error`.
std::optional<std::string> BuildResultsPage(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings,
                                            bool withValidatorBadge, std::wstring& error);

// Names come from other players over the network: markup characters become entities, every
// character past ASCII one character reference and a character XML does not allow the replacement
// character's, so the page is ASCII, stays well-formed and shows the text as text.
std::wstring EscapeHtmlText(std::wstring_view text);

}  // namespace norvalo
