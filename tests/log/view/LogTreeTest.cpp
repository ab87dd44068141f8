// What the log browser's tree shows of a parsed evening: which items the switches and the filters
// leave, their texts, pictures and tool tips.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Translator.h"
#include "log/model/Catalogs.h"
#include "log/view/LogTree.h"
#include "support/BrowserEvening.h"
#include "support/ParseHarness.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;

class LogTreeTest : public ::testing::Test {
protected:
    // ASSERT failures in SetUp stop the test before its body runs, so no test body ever sees a
    // partial parse.
    void SetUp() override {
        PlaylogBuilder log;
        test::WriteBrowserEvening(log);
        // Both the return value of FullRun and the error text are checked, so a run that returns
        // true but records an error message still fails the setup.
        ASSERT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log.Text()), ParseMode::Strict));
        ASSERT_EQ(h_.run.ErrorText(), L"");
        // The tests below rely on exactly two games: the closed session of the first evening and
        // the aborted session of the second.
        ASSERT_EQ(h_.GameCount(), 2u);
    }

    // Each node as "text" with its children in brackets, depth first.
    std::vector<std::wstring> Shape(const LogTreeSwitches& switches, const CLogFilter& filter = {}) {
        // A fresh tree is built for each call, so the switches and filter of one case never carry
        // over into the next.
        CLogTree tree;
        // The plain filter is prepared together with the run's fish list before the build; a
        // default CLogFilter sets nothing, which the no-filter cases rely on.
        tree.Build(h_.run.Games(), switches, CPreparedLogFilter(filter, h_.run.Fishes()));
        std::vector<std::wstring> out;
        // The walk starts at kRoot with an empty indent, so top-level nodes have no leading spaces
        // and each deeper level adds two.
        Walk(tree, CLogTree::kRoot, L"", out);
        return out;
    }

    // A node's line is pushed before its children's lines, so a session comes first, then its
    // competition, then that competition's entries, in the order ElementsAre compares against.
    static void Walk(const CLogTree& tree, int parent, const std::wstring& indent, std::vector<std::wstring>& out) {
        for (int node : tree.Children(parent)) {
            // The back link is checked as well, so a node listed under a parent it does not name
            // fails even when every text matches.
            EXPECT_EQ(tree.At(node).parent, parent);
            out.push_back(indent + NodeText(tree, node));
            Walk(tree, node, indent + L"  ", out);
        }
    }

    TempFolder folder_;
    ParseHarness h_;
};

TEST_F(LogTreeTest, SwitchesDecideSessionsEntriesAndAbortedItems) {
    LogTreeSwitches all;
    // Default switches show everything: sessions at the top, competitions indented two spaces,
    // entries four, and the aborted second session keeps both its Keskeytetty text and its
    // competition.
    EXPECT_THAT(Shape(all), ElementsAre(L"01.03.2011 - 2H 5min", L"  Iso j\u00e4rvi", L"    [ABC]Pekka", L"    Matti",
                                        L"  Iso lampi", L"02.03.2011 - Keskeytetty", L"  Pikku lampi"));

    LogTreeSwitches flat;
    flat.showGames = false;
    flat.showEntries = false;
    // With sessions and entries both off, only the three competitions of both sessions remain, in
    // session order.
    EXPECT_THAT(Shape(flat), ElementsAre(L"Iso j\u00e4rvi", L"Iso lampi", L"Pikku lampi"));

    LogTreeSwitches noAborted;
    noAborted.showInvalidGames = false;
    // When sessions are shown, showInvalidGames removes the aborted session together with its
    // competition.
    EXPECT_THAT(Shape(noAborted), ElementsAre(L"01.03.2011 - 2H 5min", L"  Iso j\u00e4rvi", L"    [ABC]Pekka",
                                              L"    Matti", L"  Iso lampi"));

    // Hidden aborted sessions do not hide their competitions when sessions are not shown at all.
    LogTreeSwitches flatNoAbortedSessions = flat;
    flatNoAbortedSessions.showInvalidGames = false;
    EXPECT_THAT(Shape(flatNoAbortedSessions), ElementsAre(L"Iso j\u00e4rvi", L"Iso lampi", L"Pikku lampi"));

    LogTreeSwitches noAbortedCompetitions = flat;
    // showInvalidCompetitions drops only the aborted cup competition, leaving the two competitions
    // of the first session.
    noAbortedCompetitions.showInvalidCompetitions = false;
    EXPECT_THAT(Shape(noAbortedCompetitions), ElementsAre(L"Iso j\u00e4rvi", L"Iso lampi"));
}

TEST_F(LogTreeTest, FiltersNarrowTheCompetitions) {
    LogTreeSwitches flat;
    flat.showGames = false;
    flat.showEntries = false;
    struct Case {
        const char* name;
        CLogFilter filter;
        std::vector<std::wstring> shown;
    };
    // with starts from a default filter and lets a lambda set only the fields a case needs, so
    // each case differs from no filter in just those fields.
    auto with = [](auto set) {
        CLogFilter filter;
        set(filter);
        return filter;
    };
    // Every case uses the flat layout, so the shown list holds only competitions; for example, "
    // MAT " becomes "mat" and matches Matti, who appears only under Iso järvi.
    const std::vector<Case> cases = {
        {"player text is trimmed and matched in lower case", with([](CLogFilter& f) { f.playerText = L"  MAT "; }),
         {L"Iso j\u00e4rvi"}},
        {"player in two competitions", with([](CLogFilter& f) { f.playerText = L"pekka"; }),
         {L"Iso j\u00e4rvi", L"Iso lampi"}},
        {"blank player text filters nothing", with([](CLogFilter& f) { f.playerText = L" \t"; }),
         {L"Iso j\u00e4rvi", L"Iso lampi", L"Pikku lampi"}},
        {"species by its shown title, ignoring case", with([](CLogFilter& f) { f.fishTitle = L"KIISKI"; }),
         {L"Iso j\u00e4rvi"}},
        {"lake ignoring case", with([](CLogFilter& f) { f.lakeName = L"ISO J\u00c4RVI"; }), {L"Iso j\u00e4rvi"}},
        // The aborted cup game ran 5 of its 30 minutes.
        {"length", with([](CLogFilter& f) { f.minutes = 30; }), {L"Iso lampi"}},
        {"game type", with([](CLogFilter& f) { f.gameType = GameType::Cup; }), {L"Pikku lampi"}},
        {"difficulty", with([](CLogFilter& f) { f.difficulty = Difficulty::Hard; }), {L"Iso j\u00e4rvi"}},
        {"season and time of day together",
         with([](CLogFilter& f) {
             f.season = Season::Winter;
             f.timeOfDay = TimeOfDay::Morning;
         }),
         {L"Iso lampi", L"Pikku lampi"}},
        {"all conditions must hold",
         with([](CLogFilter& f) {
             // The expected list is empty: a competition stays only when every field that is set
             // matches it.
             f.playerText = L"pekka";
             f.minutes = 60;
             f.iceType = IceType::Slippery;
         }),
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shape(flat, c.filter), c.shown) << c.name;
        // A filter that reports itself unset must leave all three competitions, as the blank
        // player text does.
        EXPECT_TRUE(c.filter.IsSet() || c.shown.size() == 3) << c.name;
    }
}

// With sessions shown, a filter leaves out the sessions without a competition that passes it; with
// no filter set every session stays, even one whose competitions the status switch hides.
TEST_F(LogTreeTest, FiltersLeaveOutSessionsWithoutAHit) {
    // Sessions are shown but entries are hidden, so each session lists only its competitions.
    LogTreeSwitches sessions;
    sessions.showEntries = false;
    struct Case {
        const char* name;
        CLogFilter filter;
        bool showAborted;
        std::vector<std::wstring> shown;
    };
    CLogFilter cup;
    cup.gameType = GameType::Cup;
    CLogFilter pekka;
    pekka.playerText = L"pekka";
    CLogFilter nobody;
    nobody.playerText = L"nobody";
    const std::vector<Case> cases = {
        {"no filter",
         {},
         true,
         {L"01.03.2011 - 2H 5min", L"  Iso j\u00e4rvi", L"  Iso lampi", L"02.03.2011 - Keskeytetty", L"  Pikku lampi"}},
        {"no filter, aborted games hidden",
         {},
         false,
         {L"01.03.2011 - 2H 5min", L"  Iso j\u00e4rvi", L"  Iso lampi", L"02.03.2011 - Keskeytetty"}},
        {"hits in the second session only", cup, true, {L"02.03.2011 - Keskeytetty", L"  Pikku lampi"}},
        {"hits in the first session only", pekka, true, {L"01.03.2011 - 2H 5min", L"  Iso j\u00e4rvi", L"  Iso lampi"}},
        {"the only hit hidden as aborted", cup, false, {}},
        {"no hit at all", nobody, true, {}},
    };
    for (const Case& c : cases) {
        LogTreeSwitches switches = sessions;
        // showAborted sets only showInvalidCompetitions while showInvalidGames stays on, so the
        // aborted session's own line can still appear with no competition under it.
        switches.showInvalidCompetitions = c.showAborted;
        EXPECT_EQ(Shape(switches, c.filter), c.shown) << c.name;
    }
}

TEST_F(LogTreeTest, PicturesFollowTypeStatusAndTeamPlay) {
    const CCompetition& network = h_.Competition(0, 0);
    const CCompetition& single = h_.Competition(0, 1);
    const CCompetition& cup = h_.Competition(1, 0);
    EXPECT_EQ(CompetitionIcon(network), 4);
    EXPECT_EQ(CompetitionIcon(single), 1);
    EXPECT_EQ(CompetitionIcon(cup), 6);
    EXPECT_EQ(GameIcon(h_.Game(0)), kIconClosedSession);
    EXPECT_EQ(GameIcon(h_.Game(1)), kIconAbortedSession);
    EXPECT_EQ(EntryIcon(*network.entries.Entries()[0]), kIconJoined);
    EXPECT_EQ(EntryIcon(*network.entries.Entries()[1]), kIconLeft);

    // The loop reuses one blank competition and changes only the type, status and team-play mark,
    // so the expected icons follow from those three fields.
    CCompetition copy(nullptr, nullptr, {});
    struct Case {
        GameType type;
        EndStatus status;
        bool inTeamPlay;
        int icon;
        int resource;
    };
    const Case cases[] = {
        {GameType::Practice, EndStatus::Normal, false, 0, 448},
        {GameType::Practice, EndStatus::Aborted, false, kIconUnfinishedPractice, 440},
        {GameType::LanClient, EndStatus::Aborted, false, 7, 445},
        {GameType::LanClient, EndStatus::Normal, true, 13, 494},
        {GameType::LanServer, EndStatus::Aborted, true, 16, 497},
        // A single game is never in a team play; the mark alone changes nothing.
        {GameType::SinglePlayer, EndStatus::Normal, true, 1, 449},
    };
    for (const Case& c : cases) {
        copy.gameType = c.type;
        copy.status = c.status;
        copy.inTeamPlay = c.inTeamPlay;
        EXPECT_EQ(CompetitionIcon(copy), c.icon) << static_cast<int>(c.type);
        // Each icon index is also mapped to its resource number, so both tables are checked
        // together.
        EXPECT_EQ(LogTreeIconResource(CompetitionIcon(copy)), c.resource) << static_cast<int>(c.type);
    }
}

TEST_F(LogTreeTest, ToolTipsOfEachKind) {
    EXPECT_EQ(GameToolTip(h_.Game(0)),
              L"Aloitettu: 01.03.2011 18:00:00\nP\u00e4\u00e4ttynyt: 01.03.2011 20:05:00\nPeliaika :2H 5min");
    // The aborted session's tool tip has neither an end time nor a length, only its start and the
    // Keskeytetty word.
    EXPECT_EQ(GameToolTip(h_.Game(1)), L"Aloitettu: 02.03.2011 18:00:00\nKeskeytetty");
    const CCompetition& network = h_.Competition(0, 0);
    EXPECT_EQ(CompetitionToolTip(network), L"Iso j\u00e4rvi\n01.03.2011 18:05:00");
    // The entry that joined carries an IP line; the one that left, checked next, has none.
    EXPECT_EQ(EntryToolTip(*network.entries.Entries()[0]), L"[ABC]Pekka liittyi peliin\nIP: 10.0.0.5");
    EXPECT_EQ(EntryToolTip(*network.entries.Entries()[1]), L"Matti poistui pelist\u00e4");
    // The competition is built with the network competition's lake and start time, so only the
    // team-play mark and name differ; the name follows the lake after a colon.
    CCompetition teamPlay(nullptr, network.lake, network.startTime);
    teamPlay.inTeamPlay = true;
    teamPlay.teamPlayName = L"Kev\u00e4tliiga";
    EXPECT_EQ(CompetitionToolTip(teamPlay), L"Iso j\u00e4rvi: Kev\u00e4tliiga\n01.03.2011 18:05:00");
}

// Lakes learned from the log come after the catalog's own; the filter lists them all in order.
TEST_F(LogTreeTest, LakeFilterEntriesAreSortedAsThePlayersAre) {
    // Four lakes are added and then sorted by key; the next line appends three more after them
    // without sorting.
    CLakeCollection lakes;
    for (const wchar_t* name : {L"Iso j\u00e4rvi", L"Keitele", L"P\u00e4ij\u00e4nne", L"\u00c4ht\u00e4rinj\u00e4rvi"})
        lakes.FindOrAdd(name, true);
    lakes.SortByKey();
    for (const wchar_t* name : {L"Pikku lampi", L"aapajoki", L"Iso lampi"}) lakes.FindOrAdd(name, true);
    // Both parts come back as one list in which letter case is ignored ("aapajoki" comes first)
    // and ä and Ä sort after the plain letters, as Päijänne after Pikku lampi shows.
    EXPECT_THAT(LakeFilterNames(lakes),
                ElementsAre(L"aapajoki", L"Iso j\u00e4rvi", L"Iso lampi", L"Keitele", L"Pikku lampi",
                            L"P\u00e4ij\u00e4nne", L"\u00c4ht\u00e4rinj\u00e4rvi"));
}

TEST_F(LogTreeTest, LengthFilterEntries) {
    std::vector<std::wstring> texts;
    // Labels for lengths under an hour end in min; longer ones are given in hours, with a half
    // shown as .5, as in 1.5H.
    for (int minutes : LengthFilterMinutes()) texts.push_back(LengthFilterText(minutes));
    EXPECT_THAT(texts, ElementsAre(L"10min", L"15min", L"30min", L"1H", L"1.5H", L"2H"));
}

}  // namespace
}  // namespace norvalo
