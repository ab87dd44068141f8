/*
 * Turns the parsed sessions, competitions and join/leave entries into the log browser's tree and
 * gives each node its text, picture and tool tip. Build walks the session list once, applying the
 * display switches and the prepared filter, and appends nodes through Add. Add puts them in a flat
 * table where each node stores its parent, its row and its children's indexes. Nodes hold only
 * pointers to the run's records, so they are valid only while those records live. NodeText,
 * NodeIcon and NodeToolTip switch on a node's kind and pass its record to the matching per-kind
 * helper.
 */
#include "log/view/LogTree.h"

#include <cwchar>

#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"

namespace norvalo {

namespace {

std::wstring FormatDate(const DateTime& time) {
    wchar_t text[32];
    // Day and month are padded to two digits and the year to four; the buffer is far larger than
    // the output for a four-digit year.
    std::swprintf(text, 32, L"%02d.%02d.%04d", time.day, time.month, time.year);
    return text;
}

std::wstring FormatDateAndTime(const DateTime& time) {
    wchar_t text[48];
    std::swprintf(text, 48, L"%02d.%02d.%04d %02d:%02d:%02d", time.day, time.month, time.year, time.hour,
                  time.minute, time.second);
    return text;
}

std::wstring LakeName(const CCompetition& competition) {
    return competition.lake ? competition.lake->name : std::wstring();
}

}  // namespace

int LogTreeIconResource(int icon) {
    static const int resources[kIconCount] = {448, 449, 442, 444, 446, 441, 443, 445, 447,
                                              465, 464, 452, 451, 494, 496, 495, 497, 440};
    // An index outside the image list gives 0 instead of reading past the table.
    return icon >= 0 && icon < kIconCount ? resources[icon] : 0;
}

int CompetitionIcon(const CCompetition& competition) {
    // Worked cases: a finished type 2 gives icon 2, and an unfinished type 2 gives 2 + 4 = 6. An
    // unfinished type 0 gives 17. A team play network game of type 3 gives 10 + 3 = 13 when
    // finished, or 12 + 3 = 15 when not.
    const int type = static_cast<int>(competition.gameType);
    const bool finished = competition.status == EndStatus::Normal;
    // Any game type outside 0 to 4 is drawn as a practice.
    if (type < 0 || type > 4) return finished ? kIconPractice : kIconUnfinishedPractice;
    if (competition.inTeamPlay && IsNetworkGame(competition.gameType))
        return (finished ? 10 : 12) + type;
    if (finished) return type;
    // The unfinished pictures start with the single game; a practice has its own.
    return type == 0 ? kIconUnfinishedPractice : type + 4;
}

int GameIcon(const CGame& game) {
    return game.status == EndStatus::Normal ? kIconClosedSession : kIconAbortedSession;
}

int EntryIcon(const CPlayerEntry& entry) {
    return entry.kind == CPlayerEntry::Joined ? kIconJoined : kIconLeft;
}

std::wstring GameItemText(const CGame& game) {
    // Minutes are widened to 64 bits before being multiplied by 60, so a large minute count cannot
    // overflow an int.
    const std::wstring length = game.status == EndStatus::Normal
                                    ? FormatSeconds(static_cast<std::int64_t>(game.playMinutes) * 60)
                                    : TranslateText(L"Keskeytetty");
    return FormatDate(game.startTime) + L" - " + length;
}

std::wstring CompetitionItemText(const CCompetition& competition) {
    return LakeName(competition);
}

std::wstring EntryItemText(const CPlayerEntry& entry) {
    return entry.name;
}

std::wstring GameToolTip(const CGame& game) {
    if (game.status == EndStatus::Normal) {
        return TranslateText(L"Aloitettu") + L": " + FormatDateAndTime(game.startTime) + L"\n" +
               TranslateText(L"Päättynyt") + L": " + FormatDateAndTime(game.endTime) + L"\n" +
               TranslateText(L"Peliaika") + L" :" + FormatSeconds(static_cast<std::int64_t>(game.playMinutes) * 60);
    }
    return TranslateText(L"Aloitettu") + L": " + FormatDateAndTime(game.startTime) + L"\n" +
           TranslateText(L"Keskeytetty");
}

std::wstring CompetitionToolTip(const CCompetition& competition) {
    // Team play competitions show the team play's name after the lake.
    if (competition.inTeamPlay)
        return LakeName(competition) + L": " + competition.teamPlayName + L"\n" +
               FormatDateAndTime(competition.startTime);
    return LakeName(competition) + L"\n" + FormatDateAndTime(competition.startTime);
}

std::wstring EntryToolTip(const CPlayerEntry& entry) {
    if (entry.kind == CPlayerEntry::Left) return entry.name + L" " + TranslateText(L"poistui pelistä");
    return entry.name + L" " + TranslateText(L"liittyi peliin") + L"\n" + TranslateText(L"IP") + L": " +
           entry.address;
}

void CLogTree::Clear() {
    // Clearing both vectors drops every node index, so indexes from an earlier build must not be
    // used afterwards.
    nodes_.clear();
    roots_.clear();
}

int CLogTree::Add(Kind kind, const void* record, int parent) {
    // The new node's index is the table size before the push, and its row is the parent's child
    // count before it: the third child of a session gets row 2.
    const int index = static_cast<int>(nodes_.size());
    std::vector<int>& siblings = parent == kRoot ? roots_ : nodes_[static_cast<size_t>(parent)].children;
    nodes_.push_back(Node{kind, record, parent, static_cast<int>(siblings.size()), {}});
    // `siblings` may point into nodes_, which push_back can move: look it up again.
    (parent == kRoot ? roots_ : nodes_[static_cast<size_t>(parent)].children).push_back(index);
    return index;
}

void CLogTree::Build(const CGameList& games, const LogTreeSwitches& switches, const CPreparedLogFilter& filter) {
    Clear();
    // While a filter is set, a session is shown only with a competition that passes it: a search of
    // a long log would otherwise bury its few hits among thousands of empty sessions.
    const bool sessionsOnlyWithHits = filter.IsSet();
    for (const auto& game : games.Games()) {
        int parent = kRoot;
        // With sessions hidden, parent stays kRoot and competitions become top-level nodes; the
        // aborted-session switch then has no effect.
        if (switches.showGames) {
            if (game->status == EndStatus::Aborted && !switches.showInvalidGames) continue;
            // With a filter set, the session node is not made here but at its first passing
            // competition below, so sessions without hits never appear.
            if (!sessionsOnlyWithHits) parent = Add(Kind::Game, game.get(), kRoot);
        }
        for (const CCompetition* competition : game->competitions.Items()) {
            if (competition->status == EndStatus::Aborted && !switches.showInvalidCompetitions) continue;
            if (!filter.Passes(*competition)) continue;
            // Parent is still kRoot here only when the session was deferred above; this adds it
            // once, and later competitions of the same session reuse it.
            if (switches.showGames && parent == kRoot) parent = Add(Kind::Game, game.get(), kRoot);
            const int node = Add(Kind::Competition, competition, parent);
            if (!switches.showEntries) continue;
            // Entries skip the filter: a shown competition lists all its joins and leaves.
            for (const auto& entry : competition->entries.Entries()) Add(Kind::Entry, entry, node);
        }
    }
}

const std::vector<int>& CLogTree::Children(int parent) const {
    // kRoot selects the top-level list; any other value must be a valid node index.
    return parent == kRoot ? roots_ : nodes_[static_cast<size_t>(parent)].children;
}

int CLogTree::Find(const void* record) const {
    // Newest first: live updates ask for what was just added.
    for (size_t i = nodes_.size(); i-- > 0;)
        if (nodes_[i].record == record) return static_cast<int>(i);
    return -1;
}

const CGame* CLogTree::GameAt(int node) const {
    const Node& n = At(node);
    return n.kind == Kind::Game ? static_cast<const CGame*>(n.record) : nullptr;
}

const CCompetition* CLogTree::CompetitionAt(int node) const {
    const Node& n = At(node);
    if (n.kind == Kind::Competition) return static_cast<const CCompetition*>(n.record);
    // An entry answers with the competition it points to, so selecting an entry still finds its
    // competition.
    if (n.kind == Kind::Entry) return static_cast<const CPlayerEntry*>(n.record)->competition;
    return nullptr;
}

const CPlayerEntry* CLogTree::EntryAt(int node) const {
    const Node& n = At(node);
    return n.kind == Kind::Entry ? static_cast<const CPlayerEntry*>(n.record) : nullptr;
}

std::wstring NodeText(const CLogTree& tree, int node) {
    // Each case calls the accessor that matches the node's kind, so that accessor returns the
    // record rather than null.
    switch (tree.At(node).kind) {
    case CLogTree::Kind::Game: return GameItemText(*tree.GameAt(node));
    case CLogTree::Kind::Competition: return CompetitionItemText(*tree.CompetitionAt(node));
    case CLogTree::Kind::Entry: return EntryItemText(*tree.EntryAt(node));
    }
    // Reached only for a kind value outside the enum.
    return {};
}

int NodeIcon(const CLogTree& tree, int node) {
    switch (tree.At(node).kind) {
    case CLogTree::Kind::Game: return GameIcon(*tree.GameAt(node));
    case CLogTree::Kind::Competition: return CompetitionIcon(*tree.CompetitionAt(node));
    case CLogTree::Kind::Entry: return EntryIcon(*tree.EntryAt(node));
    }
    return -1;
}

std::wstring NodeToolTip(const CLogTree& tree, int node) {
    switch (tree.At(node).kind) {
    case CLogTree::Kind::Game: return GameToolTip(*tree.GameAt(node));
    case CLogTree::Kind::Competition: return CompetitionToolTip(*tree.CompetitionAt(node));
    case CLogTree::Kind::Entry: return EntryToolTip(*tree.EntryAt(node));
    }
    return {};
}

}  // namespace norvalo
