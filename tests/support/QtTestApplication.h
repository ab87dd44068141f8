#pragma once
// The one QApplication of a test program of windows, on Qt's offscreen platform unless the test run
// names another (QT_QPA_PLATFORM). Including this header in any test source of the program is enough.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace norvalo::test {

class QtTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The windows keep their view options and sizes in QSettings. Test programs run side by
        // side; each keeps its own, or one program's saved options would show up in another's window.
        settingsFolder_ = std::make_unique<QTemporaryDir>();
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, settingsFolder_->path());
        application_ = new QApplication(argc_, argv_);
    }
    void TearDown() override {
        delete application_;
        application_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[16] = "norvalo-test";
    char* argv_[2] = {name_, nullptr};
    QApplication* application_ = nullptr;
    std::unique_ptr<QTemporaryDir> settingsFolder_;
};

// Waits in these programs are `ASSERT_TRUE(QTest::qWaitFor(...))`, never QTest's QTRY_ macros: those
// report to QTest's own logger, which a gtest program never reads, and then return from the test,
// so a wait that runs out would end the test as passed.

// Registered once for the program, however many sources include this header.
inline ::testing::Environment* const kQtTestApplication = ::testing::AddGlobalTestEnvironment(new QtTestApplication);

}  // namespace norvalo::test
