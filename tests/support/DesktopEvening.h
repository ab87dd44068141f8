#pragma once
// The whole main window, as the program builds it, over a real game log and settings in a folder of
// its own, for the tests of the team play window and of the settings pages: the English
// translation is installed (not selected), message boxes are recorded and answered, and QSettings
// stay in Qt's test folders.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Translator.h"
#include "log/model/Units.h"
#include "support/QtTestApplication.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/log/LogDlg.h"
#include "ui/main/CommandIds.h"
#include "ui/main/MainFrame.h"
#include "ui/main/QtEventChannel.h"

namespace norvalo::test {

// Waits until the window has handled a parse run to its end. A short log's worker can end before
// the window has seen even its start: everything it posted is queued by then, so handling the
// queue leaves the window as after the run.
inline void WaitForParseHandled(CMainFrame& frame) {
    auto finished = [&] { return !frame.Run().IsRunning() && !frame.LogPage()->IsCommandChecked(cmd::kParseLog); };
    ASSERT_TRUE(QTest::qWaitFor(finished, 10000)) << "the parse run did not end";
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor(finished, 10000)) << "the parse run did not end";
}

class DesktopEvening : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        translator_ = std::make_unique<CTranslator>(
            SourceTreePath("data/i18n"), std::map<std::wstring, std::wstring>{{L"EN_US", L"English (United States)"}});
        SetTranslator(translator_.get());
        RefreshUnitTexts();
        SetMessageHandler([this](MessageKind kind, const QString& text) {
            messages_.push_back(text);
            kinds_.push_back(kind);
            return answer_;
        });
    }
    void TearDown() override {
        frame_.reset();
        qunsetenv("WINEPREFIX");
        SetMessageHandler(nullptr);
        SetTranslator(nullptr);
        RefreshUnitTexts();
    }

    // The window over the log, with its first run finished.
    CMainFrame& Open(const std::string& logText) {
        log_ = folder_.Write("playlog.txt", logText);
        return OpenWithSettings("<sk2logfile>" + log_.string() + "</sk2logfile>");
    }
    // The same, with settings that name no log: the program finds it in the game's folder of a
    // Wine prefix, as on a first start.
    CMainFrame& OpenFound(const std::string& logText) {
        const std::filesystem::path prefix = folder_.Path() / "prefix";
        std::filesystem::create_directories(prefix / "drive_c/ProgramData/Tervakko/Selmikko2/static");
        log_ = folder_.Write("prefix/drive_c/ProgramData/Tervakko/Selmikko2/static/playlog.txt", logText);
        qputenv("WINEPREFIX", QByteArray::fromStdString(prefix.string()));
        return OpenWithSettings("<sk2logfile/>");
    }
    CMainFrame& OpenWithSettings(const std::string& logFileElement) {
        std::ifstream in(SourceTreePath("data/Norvalo.settings"));
        std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string empty = "<sk2logfile/>";
        settings.replace(settings.find(empty), empty.size(), logFileElement);
        settingsFile_ = folder_.Write("Norvalo.settings", settings);
        frame_ = std::make_unique<CMainFrame>(channel_, settingsFile_);
        EXPECT_TRUE(frame_->Create());
        frame_->BuildLanguageMenu();
        frame_->ApplyUiTexts();
        frame_->StartFirstParse();
        WaitForParse();
        return *frame_;
    }
    void WaitForParse() { WaitForParseHandled(*frame_); }

    TempFolder folder_;
    std::filesystem::path log_;
    std::filesystem::path settingsFile_;
    std::unique_ptr<CTranslator> translator_;
    CQtEventChannel channel_;
    std::unique_ptr<CMainFrame> frame_;
    std::vector<QString> messages_;
    std::vector<MessageKind> kinds_;
    bool answer_ = true;
};

}  // namespace norvalo::test
