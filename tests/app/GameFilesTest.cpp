// Where the game's log is found: the data folder inside Wine and Proton prefixes, in order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/GameFiles.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Data folder relative to a prefix root; every log the tests put and every folder GameDataFolders
// is expected to list ends in it.
const fs::path kStatic = fs::path("drive_c/ProgramData/Tervakko/Selmikko2/static");

// Each test gets a fresh temporary folder, and home_ inside it stands for the home folder the
// search starts from, holding only what the test itself puts there.
class GameFilesTest : public ::testing::Test {
protected:
    // A log in the data folder of the prefix, which is made when missing.
    fs::path PutLog(const fs::path& prefix, const std::string& name = "playlog.txt") {
        fs::create_directories(prefix / kStatic);
        const fs::path file = prefix / kStatic / name;
        // The temporary stream closes at the end of the statement, so the one-byte file is on disk
        // before any search runs.
        std::ofstream(file) << "x";
        return file;
    }
    GameSearchPlaces Places(bool withWinePrefix = true) const {
        // The first value is the given Wine prefix, or an empty path when withWinePrefix is false
        // so that only places under the home folder are searched; the second is the home folder.
        return {withWinePrefix ? home_ / "games" / "selmikko" : fs::path(), home_};
    }

    TempFolder folder_;
    // Declared after folder_, so the temporary folder already exists when its path is taken here.
    fs::path home_ = folder_.Path() / "home";
};

TEST_F(GameFilesTest, PrefixesAreLookedAtInTheirOrder) {
    const fs::path steam = home_ / ".local/share/Steam/steamapps/compatdata";
    const fs::path wine = PutLog(home_ / ".wine");
    const fs::path proton9 = PutLog(steam / "9/pfx");
    const fs::path proton10 = PutLog(steam / "10/pfx");
    const fs::path flatpak =
        PutLog(home_ / ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/5/pfx");
    // ~/.steam/steam links to the same library: it is looked at once.
    fs::create_directories(home_ / ".steam");
    fs::create_directory_symlink(home_ / ".local/share/Steam", home_ / ".steam/steam");

    // Without a given prefix, ~/.wine comes before every Steam prefix even though those hold logs
    // too.
    EXPECT_EQ(FindGameFile(L"playlog.txt", Places(false)), wine);
    const fs::path winePrefix = PutLog(home_ / "games/selmikko");
    // A log in the given prefix wins over the one in ~/.wine.
    EXPECT_EQ(FindGameFile(L"playlog.txt", Places()), winePrefix);

    // The library is named by the first root that reaches it.
    const fs::path viaLink = home_ / ".steam/steam/steamapps/compatdata";
    const std::vector<fs::path> expected = {home_ / "games/selmikko" / kStatic, home_ / ".wine" / kStatic,
                                            viaLink / "9/pfx" / kStatic, viaLink / "10/pfx" / kStatic,
                                            flatpak.parent_path()};
    EXPECT_EQ(fs::canonical(expected[2] / "playlog.txt"), fs::canonical(proton9));
    EXPECT_EQ(fs::canonical(expected[3] / "playlog.txt"), fs::canonical(proton10));
    // Comparing the whole list checks the order and that the library reached both through the link
    // and through ~/.local/share/Steam is listed once.
    EXPECT_EQ(GameDataFolders(Places()), expected);
}

TEST_F(GameFilesTest, AFileThatCannotBeOpenedForWritingDoesNotCount) {
    const fs::path wine = PutLog(home_ / ".wine");
    const fs::path proton = PutLog(home_ / ".local/share/Steam/steamapps/compatdata/1/pfx");
    ::chmod(wine.c_str(), 0444);
    // Checked after the chmod: as root the read-only file would still open for writing, so the
    // ~/.wine log would win.
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file for writing";
    EXPECT_EQ(FindGameFile(L"playlog.txt", Places(false)), proton);
}

TEST_F(GameFilesTest, NothingFoundWithoutPrefixesOrFile) {
    EXPECT_FALSE(FindGameFile(L"playlog.txt", Places()));
    fs::create_directories(home_ / ".wine" / kStatic);
    EXPECT_FALSE(FindGameFile(L"playlog.txt", Places()));
    PutLog(home_ / ".wine", "chatlog.txt");
    EXPECT_FALSE(FindGameFile(L"playlog.txt", Places()));
    EXPECT_TRUE(FindGameFile(L"chatlog.txt", Places()));
    // Nothing is created by looking.
    EXPECT_FALSE(fs::exists(home_ / ".wine" / kStatic / "playlog.txt"));
}

}  // namespace
}  // namespace norvalo
