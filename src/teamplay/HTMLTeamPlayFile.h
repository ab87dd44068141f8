#pragma once
// The team play's results as one XHTML page: the organiser's style sheet embedded, the standings,
// the players' scoreboard and every game with its results and each player's catch, folded away
// behind a plus sign. The page stands alone: it loads nothing from other sites.
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {

class CHTMLTeamPlayFile : public ITeamPlayWriter {
public:
    bool WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                      const CTeamPlaySettings& settings) override;
};

// Names come from other players over the network: markup characters become entities, every
// character past ASCII one character reference and a character XML does not allow the replacement
// character's, so the page is ASCII, stays well-formed and shows the text as text.
std::wstring EscapeHtmlText(std::wstring_view text);

}  // namespace norvalo
