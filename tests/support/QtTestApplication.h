#pragma once
// The one QApplication of a test program of windows, on Qt's offscreen platform unless the test run
// names another (QT_QPA_PLATFORM). Including this header in any test source of the program is enough.
#include <gtest/gtest.h>

#include <QApplication>

namespace norvalo::test {

class QtTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
};

// Registered once for the program, however many sources include this header.
inline ::testing::Environment* const kQtTestApplication = ::testing::AddGlobalTestEnvironment(new QtTestApplication);

}  // namespace norvalo::test
