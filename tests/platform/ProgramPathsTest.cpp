// Where the program finds the files it ships: beside the executable in a portable folder, or in
// share/norvalo of an installed tree wherever that tree was installed or moved to.
#include "platform/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

class ShippedFilesFolderTest : public testing::Test {
protected:
    void TearDown() override { OverrideProgramFolder({}); }
    TempFolder root_;
};

TEST_F(ShippedFilesFolderTest, IsFoundFromTheExecutableInEveryLayout) {
    struct Case {
        const char* layout;
        fs::path programFolder;  // relative to the temporary root
        fs::path shippedFolder;  // where "data/" is made
        fs::path expected;
    };
    const Case cases[] = {
        {"portable folder", "Norvalo", "Norvalo", "Norvalo"},
        {"installed under an unusual prefix", "opt/pelit/bin", "opt/pelit/share/norvalo", "opt/pelit/share/norvalo"},
        {"unpacked package", "paketti/usr/bin", "paketti/usr/share/norvalo", "paketti/usr/share/norvalo"},
        // Files beside the executable win over an installed tree around it.
        {"portable inside a tree", "usr/bin", "usr/bin", "usr/bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        TempFolder root;
        fs::create_directories(root.Path() / c.programFolder);
        fs::create_directories(root.Path() / c.shippedFolder / "data");
        if (c.shippedFolder == c.programFolder) fs::create_directories(root.Path() / "usr/share/norvalo/data");
        OverrideProgramFolder(root.Path() / c.programFolder);
        EXPECT_EQ(ShippedFilesFolder(), root.Path() / c.expected);
    }
}

TEST_F(ShippedFilesFolderTest, AMovedTreeIsFoundAtItsNewPlace) {
    fs::create_directories(root_.Path() / "vanha/bin");
    fs::create_directories(root_.Path() / "vanha/share/norvalo/data");
    fs::rename(root_.Path() / "vanha", root_.Path() / "uusi");
    OverrideProgramFolder(root_.Path() / "uusi/bin");
    EXPECT_EQ(ShippedFilesFolder(), root_.Path() / "uusi/share/norvalo");
}

TEST_F(ShippedFilesFolderTest, WithoutShippedFilesNearTheProgramTheBuildsPrefixIsTheLastFallback) {
    fs::create_directories(root_.Path() / "bin");
    OverrideProgramFolder(root_.Path() / "bin");
    const auto folder = ShippedFilesFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_EQ(folder.filename(), "norvalo");
    EXPECT_NE(folder.string().rfind(root_.Path().string(), 0), 0u) << folder;
}

}  // namespace
}  // namespace norvalo
