// The shared controls and the status texts: what a user sees and what a control reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "base/Translator.h"
#include "support/QtTestApplication.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/main/CommandIds.h"
#include "ui/main/NorvaloApp.h"
#include "ui/main/StatusTexts.h"

namespace norvalo {
namespace {

using ::testing::ElementsAre;

TEST(ControlsTest, CaptionStripTogglesOnlyWhenReleasedOverItsButton) {
    CMinMaxHeader header;
    header.resize(200, 24);
    header.show();
    QSignalSpy toggled(&header, &CMinMaxHeader::Toggled);
    const QPoint button = header.ButtonRect().center();
    QTest::mousePress(&header, Qt::LeftButton, {}, button);
    // The press lands on the button but the release lands elsewhere on the strip, which must
    // neither toggle nor change the state.
    QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(header.State(), 0);
    QTest::mouseClick(&header, Qt::LeftButton, {}, button);
    ASSERT_EQ(toggled.count(), 1);
    // The signal carries the new state, 1 after the first full click.
    EXPECT_EQ(toggled.front().front().toInt(), 1);
    // The button is an 18 by 18 square 3 pixels in from the right and top edges: x = 200 - 3 - 18
    // = 179.
    EXPECT_EQ(header.ButtonRect(), QRect(200 - 3 - 18, 3, 18, 18));
}

TEST(ControlsTest, CaptionStripPictures) {
    EXPECT_EQ(HeaderButtonPicture(0, false, false), 320);
    EXPECT_EQ(HeaderButtonPicture(0, false, true), 317);
    EXPECT_EQ(HeaderButtonPicture(1, false, false), 318);
    EXPECT_EQ(HeaderButtonPicture(1, false, true), 319);
    // Being in state 1 with the second flag set gives the same picture as state 0 with neither
    // flag set.
    EXPECT_EQ(HeaderButtonPicture(1, true, false), 320);
}

TEST(ControlsTest, StaticTextAlignment) {
    EXPECT_EQ(StaticTextAlignment(0x84), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(StaticTextAlignment(0x81), Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(StaticTextAlignment(0x41), Qt::AlignLeft | Qt::AlignVCenter);
    // Each case maps its argument to exactly one horizontal and one vertical flag.
    EXPECT_EQ(StaticTextAlignment(0x22), Qt::AlignHCenter | Qt::AlignTop);
}

// The hot key field hands every key on as it is pressed (its page decides at once), but not a
// modifier pressed on its own, which is half of a combination still being typed.
TEST(ControlsTest, HotKeyFieldReportsKeysButNotALoneModifier) {
    CSK2HotKeyCtrl field;
    QSignalSpy pressed(&field, &CSK2HotKeyCtrl::KeyPressed);
    QTest::keyClick(&field, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Shift, Qt::ShiftModifier);
    // Pressing Control or Shift alone emits nothing.
    EXPECT_EQ(pressed.count(), 0);
    QTest::keyClick(&field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(pressed.count(), 1);
    // The one signal carries the whole combination, modifiers and key together.
    EXPECT_EQ(pressed.front().front().value<QKeyCombination>(),
              QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
}

TEST(ControlsTest, EditBrowseReportsKeysAndACustomBrowse) {
    CSK2EditBrowseCtrl edit;
    edit.SetMode(CSK2EditBrowseCtrl::Mode::Custom);
    QSignalSpy keys(&edit, &CSK2EditBrowseCtrl::KeyReleased);
    QSignalSpy browse(&edit, &CSK2EditBrowseCtrl::BrowseRequested);
    // A key typed into the inner edit is reported once, when it is released.
    QTest::keyClick(edit.Edit(), Qt::Key_A);
    EXPECT_EQ(keys.count(), 1);
    // In custom mode the browse button emits a request and leaves the browsing to whoever receives
    // it.
    edit.BrowseButton()->click();
    EXPECT_EQ(browse.count(), 1);
}

TEST(ControlsTest, NumberListEditsItsBoundList) {
    std::vector<unsigned> points{10, 8};
    CUINTListBox list;
    list.Bind(&points);
    // The number is right-aligned to three places, as the entry for 8 below shows.
    EXPECT_EQ(list.List()->item(0)->text(), QStringLiteral(" 1 sija:  10 pistettä"));
    list.List()->setCurrentRow(0);
    // Moving the current row by +1 swaps it with the one below, in the bound vector as well as in
    // the list.
    list.MoveItem(1);
    EXPECT_THAT(points, ElementsAre(8u, 10u));
    EXPECT_EQ(list.List()->item(0)->text(), QStringLiteral(" 1 sija:   8 pistettä"));
    // Writing the parsed value into an item's user role updates the vector; an empty entry parses
    // to 0.
    list.List()->item(1)->setData(Qt::UserRole, ParseUintEntry(QString()));
    EXPECT_THAT(points, ElementsAre(8u, 0u));
    // Parsing stops at the first non-digit and keeps the digits before it.
    EXPECT_EQ(ParseUintEntry(QStringLiteral("12x")), 12u);
    list.List()->setCurrentRow(0);
    // Removing the current row removes the same element from the bound vector.
    list.RemoveItem();
    EXPECT_THAT(points, ElementsAre(0u));
    EXPECT_EQ(list.Button(0)->toolTip(), QStringLiteral("Uusi (Ins)"));
    EXPECT_EQ(list.Button(3)->toolTip(), QStringLiteral("Siirrä alas (Alt+Alanuoli)"));
}

TEST(ControlsTest, TextListEditsItsBoundList) {
    std::vector<std::wstring> texts{L"a", L"b"};
    CStringListBox list;
    list.Bind(&texts);
    // Editing an item's text writes straight through to the bound vector.
    list.List()->item(1)->setText(QStringLiteral("c"));
    EXPECT_THAT(texts, ElementsAre(L"a", L"c"));
    list.List()->setCurrentRow(1);
    // A move of -1 swaps the current row with the one above.
    list.MoveItem(-1);
    EXPECT_THAT(texts, ElementsAre(L"c", L"a"));
}

TEST(StatusTextsTest, LogAndTeamPlayStates) {
    const StatusTexts parsed = ParsedLogStatus(L"/x/playlog.txt", 2, 5, 125);
    EXPECT_EQ(parsed.pane, L"Selmikko 2 logi parsittu");
    EXPECT_THAT(parsed.info, ElementsAre(L"Selmikko 2 logi parsittu: /x/playlog.txt", L"Pelisessioita: 2", L"Pelejä: 5",
                                         L"Peliaika: 2H 5min"));
    // While parsing, the info lines carry their labels without values.
    EXPECT_THAT(ParsingLogStatus(L"/x").info, ElementsAre(L"Parsitaan logia: /x", L"Pelisessioita:", L"Pelejä:", L"Peliaika:"));
    EXPECT_EQ(ParsingLogStatus(L"/x").pane, L"Parsitaan logia: 0%");
    // Progress is given as a percentage with two decimals: 1 of 3 gives 33.33%.
    EXPECT_EQ(ParseProgressText(1, 3), L"Parsitaan logia: 33.33%");
    EXPECT_EQ(ErrorLogStatus(L"").pane, L"Virhe login parsinnassa");
    EXPECT_EQ(ParseErrorMessage(L"Tuntematon rivi", 0), L"Virhe login parsinnassa. Tuntematon rivi");
    // The line number is appended only when it is not zero.
    EXPECT_EQ(ParseErrorMessage(L"Tuntematon rivi", 12), L"Virhe login parsinnassa. Tuntematon rivi. Rivi: 12");
    EXPECT_THAT(TeamPlayRunningStatus(L"Liiga", 3, 4, 3600).info,
                ElementsAre(L"Tiimipeli käynnissä: Liiga", L"Tiimejä: 3", L"Pelejä: 4", L"Peliaika: 1H"));
    // The stopped status keeps four info lines, the last three empty.
    EXPECT_THAT(TeamPlayStoppedStatus().info, ElementsAre(L"Ei tiimipeliä käynnissä", L"", L"", L""));
}

TEST(StatusTextsTest, PromptsShowTheOppositeWhileTheirStateIsOn) {
    PromptStates states;
    states.translationNames = {L"English (United States)"};
    EXPECT_EQ(CommandPrompt(cmd::kParseLog, states), L"Päivitä Selmikko 2 logi");
    states.parseRunning = true;
    EXPECT_EQ(CommandPrompt(cmd::kParseLog, states), L"Peruuta login parsinta");
    EXPECT_EQ(CommandPrompt(cmd::kTeamPlay, states), L"Aloita tiimipeli");
    states.teamPlayRunning = true;
    EXPECT_EQ(CommandPrompt(cmd::kTeamPlay, states), L"Lopeta tiimipeli");
    // Games are shown by default, so the prompt offers to hide them until showGames is cleared.
    EXPECT_EQ(CommandPrompt(cmd::kShowGames, states), L"Piilota pelisessiot");
    states.showGames = false;
    EXPECT_EQ(CommandPrompt(cmd::kShowGames, states), L"Näytä pelisessiot");
    // The first language command takes its name from the first entry of translationNames.
    EXPECT_EQ(CommandPrompt(cmd::kLanguageFirst, states), L"Aseta käyttöliittymäkieleksi: English (United States)");
}

}  // namespace
}  // namespace norvalo

namespace norvalo {
namespace {

TEST(StartUpTest, LanguageFromTheSettingsOrElseTheLocale) {
    // Settings that name no language follow the locale: Finnish keeps the built-in texts.
    EXPECT_EQ(StartingLanguage(false, L"", false), L"en_US");
    EXPECT_EQ(StartingLanguage(false, L"", true), L"");
    // A named language, even an empty one, wins over the locale.
    EXPECT_EQ(StartingLanguage(true, L"", false), L"");
    // Once a language is named, the third argument does not change the result.
    EXPECT_EQ(StartingLanguage(true, L"en_US", true), L"en_US");
}

}  // namespace
}  // namespace norvalo
