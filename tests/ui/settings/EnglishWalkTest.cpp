// Every window of the program in English: the main window with its menus, tool bar and status bar,
// the log browser, the team play window with a team play running (lists, expanded rows, the four
// settings pages), the program's settings pages, the count dialog and the message boxes the
// organiser meets. A visible text fails when the English translation left it Finnish: it holds a
// Finnish letter, or it reads exactly as it did in Finnish although it is no name or number.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <set>

#include "platform/CodePage.h"
#include "support/DesktopEvening.h"
#include "support/PlaylogBuilder.h"
#include "teamplay/TeamPlaySettings.h"
#include "ui/controls/SharedControls.h"
#include "ui/log/CountDialog.h"
#include "ui/settings/SettingsDlg.h"
#include "ui/settings/SettingsPages.h"
#include "ui/teamplay/TeamPlayDlg.h"
#include "ui/teamplay/TeamPlayLists.h"
#include "ui/teamplay/TeamPlaySettingsPages.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;

// What the user reads of one object, keyed by where it is read.
using Texts = std::map<QString, QString>;

void Add(Texts& texts, const QString& where, const QString& text) {
    if (!text.trimmed().isEmpty()) texts[where] = text;
}

void AddModel(Texts& texts, const QString& where, const QAbstractItemModel* model, const QModelIndex& parent, int depth) {
    if (!model || depth > 3) return;
    for (int row = 0; row < std::min(model->rowCount(parent), 60); ++row)
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString at = QStringLiteral("%1/%2.%3").arg(where).arg(row).arg(column);
            Add(texts, at, index.data(Qt::DisplayRole).toString());
            Add(texts, at + QStringLiteral("/tip"), index.data(Qt::ToolTipRole).toString());
            if (column == 0) AddModel(texts, at, model, index, depth + 1);
        }
    for (int column = 0; column < model->columnCount(parent); ++column)
        Add(texts, where + QStringLiteral("/header%1").arg(column), model->headerData(column, Qt::Horizontal).toString());
}

QString PathOf(const QObject* object) {
    QStringList names;
    for (const QObject* at = object; at; at = at->parent())
        names.prepend(QString::fromLatin1(at->metaObject()->className()) + QLatin1Char('#') +
                      QString::number(at->parent() ? at->parent()->children().indexOf(const_cast<QObject*>(at)) : 0));
    return names.join(QLatin1Char('/'));
}

// Every text under `root` that a user can see or hover.
Texts VisibleTexts(QWidget* root) {
    Texts texts;
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.prepend(root);
    for (QObject* object : objects) {
        const QString where = PathOf(object);
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            Add(texts, where + QStringLiteral("/tooltip"), widget->toolTip());
            if (widget->isWindow()) Add(texts, where + QStringLiteral("/title"), widget->windowTitle());
        }
        if (auto* label = qobject_cast<QLabel*>(object)) Add(texts, where, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(object)) Add(texts, where, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(object)) Add(texts, where, group->title());
        if (auto* text = qobject_cast<CSK2Static*>(object)) Add(texts, where, text->Text());
        if (auto* header = qobject_cast<CMinMaxHeader*>(object)) Add(texts, where, header->Title());
        if (auto* tabs = qobject_cast<QTabBar*>(object))
            for (int i = 0; i < tabs->count(); ++i) Add(texts, where + QString::number(i), tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(object))
            for (int i = 0; i < combo->count(); ++i) Add(texts, where + QString::number(i), combo->itemText(i));
        if (auto* view = qobject_cast<QAbstractItemView*>(object)) AddModel(texts, where, view->model(), {}, 0);
        if (auto* action = qobject_cast<QAction*>(object)) {
            Add(texts, where, action->text());
            Add(texts, where + QStringLiteral("/tip"), action->toolTip());
        }
        if (auto* menu = qobject_cast<QMenu*>(object)) Add(texts, where + QStringLiteral("/menu"), menu->title());
    }
    return texts;
}

// Names, numbers and words that read the same in both languages.
bool NeedsNoTranslation(const QString& text) {
    static const QRegularExpression kLetters(QStringLiteral("[A-Za-zÀ-ÿ]{3,}"));
    if (!text.contains(kLetters)) return true;
    static const std::set<QString> kSame = {
        QStringLiteral("OK"), QStringLiteral("Aqua"), QStringLiteral("Windows 2000"), QStringLiteral("Office XP"),
        QStringLiteral("Windows XP"), QStringLiteral("Office 2003"), QStringLiteral("Visual Studio 2005"),
        QStringLiteral("Norvalo"), QStringLiteral("English (United States)"), QStringLiteral("Office 2007"),
        QStringLiteral("True Color (32bit)")};
    if (kSame.contains(text.trimmed())) return true;
    // The log's own names: lakes, players, clans, species; and picture formats.
    static const QRegularExpression kData(QStringLiteral(
        "Pekka|Matti|ICE|OWL|Iso lampi|Pikku lampi|Kevätliiga|ahven|kiiski|playlog|Norvalo.settings|\\b[A-Z]{3,4}\\b|/|\\d+ ?min\\b"));
    QString rest = text;
    rest.remove(kData);
    return !rest.contains(kLetters);
}

bool HasFinnishLetter(const QString& text) {
    static const QRegularExpression kFinnish(QStringLiteral("[äöåÄÖÅ]"));
    QString rest = text;
    rest.remove(QRegularExpression(QStringLiteral("Kevätliiga")));
    return rest.contains(kFinnish);
}

// `isData` tells the game's own names (lakes and species of the catalogs), which stay as they are.
std::vector<std::string> Untranslated(const Texts& finnish, const Texts& english,
                                      const std::function<bool(const QString&)>& isData) {
    std::vector<std::string> faults;
    for (const auto& [where, text] : english) {
        if (isData(text.trimmed())) continue;
        const auto before = finnish.find(where);
        const bool same = before != finnish.end() && before->second == text && !NeedsNoTranslation(text);
        if (HasFinnishLetter(text) || same) faults.push_back(text.toStdString() + "   (" + where.toStdString() + ")");
    }
    return faults;
}

class EnglishWalkTest : public test::DesktopEvening {
protected:
    static std::string Evening() {
        test::PlaylogBuilder log;
        log.SessionStart("01.03.2011 18:00");
        log.NetworkGameBetween("[ICE]Pekka", 900, "[OWL]Matti", 400, 30, "Iso lampi", "01.03.2011 18:05");
        log.NetworkGameBetween("[OWL]Matti", 700, "[ICE]Pekka", 300, 30, "Pikku lampi", "01.03.2011 18:40");
        return log.Text();
    }

    void StartTeamPlay(CMainFrame& frame) {
        CTeamPlaySettings& rules = frame.Settings().GetTeamPlaySettings();
        rules.SetTitle(L"Kevätliiga");
        rules.SetTeamNames({L"ICE", L"OWL"});
        rules.SetPlacingPoints({10, 8});
        rules.SetFishPoints({2});
        rules.SetSaveAdditionalInfo(true);
        rules.SetStyleSheetFile(FromUtf8(folder_.Write("tyyli.css", "body {}\n").string()));
        frame.TeamPlayPage()->SettingsSheet()->FillFromSettings();
        // From the log's first game to its end, so that both games are counted into the lists.
        const CCompetition* first = frame.Run().Games().Games().front()->competitions.Items().front();
        ASSERT_TRUE(frame.TeamPlayPage()->StartTeamPlayFrom(0, first));
        ASSERT_TRUE(frame.TeamPlayPage()->IsRunning());
        frame.TeamPlayPage()->Recount();
        ASSERT_EQ(frame.TeamPlayPage()->Standings()->RowCount(), 2);
    }

    // The lists filled from the log's games, a team and a player opened.
    void FillLists(CMainFrame& frame) {
        CTeamPlayDlg* window = frame.TeamPlayPage();
        window->Standings()->ToggleRow(0);
        for (int row = 0; row < window->Standings()->RowCount(); ++row)
            if (window->Standings()->Row(row)->kind == TeamPlayRow::Kind::Player) {
                window->Standings()->ToggleRow(row);
                break;
            }
    }

    // Every English text translated, the log's lakes and species left as the game names them.
    static void ExpectTranslated(CMainFrame& frame, const Texts& finnish, const Texts& english) {
        auto isData = [&](const QString& text) {
            return frame.Run().Lakes().Find(text.toStdWString()) || frame.Run().Fishes().Find(text.toStdWString());
        };
        const auto faults = Untranslated(finnish, english, isData);
        EXPECT_TRUE(faults.empty()) << [&] {
            std::string all;
            for (const auto& fault : faults) all += fault + "\n";
            return all;
        }();
    }

    Texts WalkEverything(CMainFrame& frame) {
        Texts texts = VisibleTexts(&frame);
        for (QAction* action : frame.menuBar()->actions()) Add(texts, QStringLiteral("menubar/") + action->text(), action->text());
        for (const auto& [where, text] : VisibleTexts(frame.TeamPlayPage())) texts[where] = text;
        for (int pane = 0; pane < 6; ++pane) Add(texts, QStringLiteral("pane%1").arg(pane), frame.PaneText(pane));
        return texts;
    }
};

TEST_F(EnglishWalkTest, EveryWindowReadsEnglishWithTheEnglishTranslation) {
    CMainFrame& frame = Open(Evening());
    // The team play runs over the log's games so that its lists and their sub-rows show.
    StartTeamPlay(frame);
    FillLists(frame);
    const Texts finnish = WalkEverything(frame);

    frame.OnCommand(cmd::kLanguageFirst);
    const Texts english = WalkEverything(frame);
    ExpectTranslated(frame, finnish, english);
    EXPECT_GT(english.size(), 200u);
}

// After the stop the standings stay on show until the next start; a language switch then reaches
// their headers, their opened rows and the status line as it does while the team play runs.
TEST_F(EnglishWalkTest, AStoppedTeamPlaysListsAndStatusFollowTheLanguage) {
    CMainFrame& frame = Open(Evening());
    StartTeamPlay(frame);
    FillLists(frame);
    CTeamPlayDlg* window = frame.TeamPlayPage();
    ASSERT_GT(window->Standings()->RowCount(), 2);
    ASSERT_TRUE(window->SaveResultsTo(QString::fromStdString((folder_.Path() / "tulokset.html").string())));
    frame.OnCommand(cmd::kTeamPlay);
    ASSERT_FALSE(window->IsRunning());
    ASSERT_GT(window->Standings()->RowCount(), 2);
    const Texts finnish = VisibleTexts(window);

    frame.OnCommand(cmd::kLanguageFirst);
    const Texts english = VisibleTexts(window);
    ExpectTranslated(frame, finnish, english);
    EXPECT_GT(window->Standings()->RowCount(), 2);
    EXPECT_FALSE(window->StatusLine()->text().contains(QStringLiteral("Tulokset")));
}

TEST_F(EnglishWalkTest, DialogsAndMessagesReadEnglish) {
    CMainFrame& frame = Open(Evening());
    frame.OnCommand(cmd::kLanguageFirst);

    CCountDialog dialog(3, &frame);
    std::vector<std::string> faults;
    for (const auto& [where, text] : VisibleTexts(&dialog))
        if (HasFinnishLetter(text) || text.contains(QStringLiteral("Syötä")) || text.contains(QStringLiteral("Peruuta")))
            faults.push_back(text.toStdString());

    // Messages the organiser meets on an evening: a start refused, the connection test without a
    // host, the reminder after choosing another game log.
    frame.Settings().GetTeamPlaySettings().SetTeamNames({});
    frame.OnCommand(cmd::kTeamPlay);
    CTPServerInfoPage* server = frame.TeamPlayPage()->SettingsSheet()->ServerPage();
    server->Host()->clear();
    QSignalSpy finished(server, &CTPServerInfoPage::TestFinished);
    server->TestConnection();
    ASSERT_TRUE(finished.wait(5000));
    const fs::path otherLog = folder_.Write("toinen.txt", "");
    frame.SettingsPage()->CommonPage()->GameLogPath()->SetText(QString::fromStdString(otherLog.string()));
    ASSERT_GE(messages_.size(), 3u);
    for (const QString& message : messages_)
        if (HasFinnishLetter(message)) faults.push_back(message.toStdString());
    EXPECT_TRUE(faults.empty()) << [&] {
        std::string all;
        for (const auto& fault : faults) all += fault + "\n";
        return all;
    }();
}

}  // namespace
}  // namespace norvalo
