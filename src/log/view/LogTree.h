#pragma once
// What the log browser's tree shows: sessions, competitions and join/leave entries of a parse run,
// narrowed by the display switches and the search filters, with each item's text, picture and
// tool tip. The windows draw it; every rule is here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "log/view/LogFilter.h"

namespace norvalo {

class CGame;
class CGameList;
class CCompetition;
class CPlayerEntry;

// The switches the user keeps in the profile; 1 (true) by default.
struct LogTreeSwitches {
    bool showGames = true;                // sessions are nodes with their competitions as children
    bool showEntries = true;              // join/leave entries under their competition
    bool showInvalidGames = true;         // aborted sessions
    bool showInvalidCompetitions = true;  // aborted competitions
};

// The pictures of the tree, by their place in its image list.
enum LogTreeIcon : int {
    kIconPractice = 0,  // finished competitions by game type: 0 to 4
    kIconUnfinishedSingle = 5,  // unfinished: single, cup, network client, network host (5 to 8)
    kIconJoined = 9,
    kIconLeft = 10,
    kIconClosedSession = 11,
    kIconAbortedSession = 12,
    kIconTeamPlayClient = 13,  // finished team play competitions: 13, 14
    kIconTeamPlayUnfinishedClient = 15,  // unfinished: 15, 16
    // An unfinished practice: the image list of the original pictures had none.
    kIconUnfinishedPractice = 17,
    kIconCount = 18,
};
// The resource number of each picture ("448" for the practice flag).
int LogTreeIconResource(int icon);

int CompetitionIcon(const CCompetition& competition);
int GameIcon(const CGame& game);
int EntryIcon(const CPlayerEntry& entry);

// "13.02.2026 - 1H 5min" or "13.02.2026 - Keskeytetty".
std::wstring GameItemText(const CGame& game);
std::wstring CompetitionItemText(const CCompetition& competition);
std::wstring EntryItemText(const CPlayerEntry& entry);

std::wstring GameToolTip(const CGame& game);
std::wstring CompetitionToolTip(const CCompetition& competition);
std::wstring EntryToolTip(const CPlayerEntry& entry);

// The tree as a flat table of nodes: each node knows its parent and its children in order, so a
// view model answers parent, row and child lookups in constant time.
class CLogTree {
public:
    enum class Kind : std::uint8_t { Game, Competition, Entry };
    static constexpr int kRoot = -1;

    struct Node {
        Kind kind;
        const void* record;  // CGame, CCompetition or CPlayerEntry
        int parent;          // kRoot at the top
        int row;             // place among the parent's children
        std::vector<int> children;
    };

    void Clear();
    // Rebuilds from the run's sessions: a session only when the switches allow it (or at no level
    // when sessions are hidden) and, while a filter is set, only when one of its competitions passes
    // it; a competition when it passes the filter and the status switch, entries when they are shown.
    void Build(const CGameList& games, const LogTreeSwitches& switches, const CPreparedLogFilter& filter);

    // Adds a node at the end of the parent's children; returns its index.
    int Add(Kind kind, const void* record, int parent);

    size_t Size() const { return nodes_.size(); }
    const Node& At(int node) const { return nodes_[static_cast<size_t>(node)]; }
    const std::vector<int>& Children(int parent) const;
    // The node that shows the record; -1 when it is not in the tree.
    int Find(const void* record) const;

    // Convenience for the windows and tests.
    const CGame* GameAt(int node) const;
    const CCompetition* CompetitionAt(int node) const;  // an entry's competition too
    const CPlayerEntry* EntryAt(int node) const;

private:
    std::vector<Node> nodes_;
    std::vector<int> roots_;
};

// The text, picture and tool tip of a node.
std::wstring NodeText(const CLogTree& tree, int node);
int NodeIcon(const CLogTree& tree, int node);
std::wstring NodeToolTip(const CLogTree& tree, int node);

}  // namespace norvalo
