// The kinds of file the program refuses to read or replace, and telling one file by its identity
// whatever name leads to it.
#include "platform/FileChecks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/FileDescriptor.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

class FileChecksTest : public ::testing::Test {
protected:
    FileChecksTest() {
        file = folder.Write("playlog.txt", "rivi\r\n");
        pipe = folder.Path() / "putki";
        ::mkfifo(pipe.c_str(), 0644);
    }
    test::TempFolder folder;
    std::filesystem::path file;
    std::filesystem::path pipe;
};

TEST_F(FileChecksTest, OnlyPlainFilesAreRead) {
    const struct {
        const char* name;
        std::filesystem::path path;
        std::error_code expected;
    } cases[] = {
        {"plain file", file, {}},
        {"folder", folder.Path(), std::make_error_code(std::errc::is_a_directory)},
        {"named pipe", pipe, MakeFileProblem(FileProblem::kNamedPipe)},
        {"device", "/dev/null", MakeFileProblem(FileProblem::kDevice)},
        {"missing", folder.Path() / "puuttuu", std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code checked;
        EXPECT_EQ(CheckRegularFile(c.path, checked), !c.expected);
        EXPECT_EQ(checked, c.expected) << checked.message();
        // Reading refuses the same, and a pipe nobody writes to does not block it.
        const auto start = std::chrono::steady_clock::now();
        std::string bytes;
        std::error_code read;
        EXPECT_EQ(ReadWholeFile(c.path, bytes, read), !c.expected);
        EXPECT_EQ(read, c.expected) << read.message();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// What the program serves or puts into its pages is read up to a limit: a larger file, and a device
// without end, are refused after reading no more than one byte past it.
TEST_F(FileChecksTest, ALimitedReadRefusesWhatIsLargerOrNoPlainFile) {
    const auto exact = folder.Write("taysi.css", std::string(100, 'a'));
    const auto over = folder.Write("yli.css", std::string(101, 'a'));
    const struct {
        const char* name;
        std::filesystem::path path;
        std::error_code expected;
    } cases[] = {
        {"at the limit", exact, {}},
        {"one byte over", over, std::make_error_code(std::errc::file_too_large)},
        {"device without end", "/dev/zero", MakeFileProblem(FileProblem::kDevice)},
        {"named pipe", pipe, MakeFileProblem(FileProblem::kNamedPipe)},
        {"folder", folder.Path(), std::make_error_code(std::errc::is_a_directory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "vanha";
        std::error_code error;
        EXPECT_EQ(ReadLimitedFile(c.path, 100, bytes, error), !c.expected);
        EXPECT_EQ(error, c.expected) << error.message();
        EXPECT_EQ(bytes, c.expected ? "" : std::string(100, 'a'));
    }
}

// What the program shows to others is read only when every user may read it: a file its owner keeps
// from others stays so, even for a program that runs as root.
TEST_F(FileChecksTest, AFileShownToOthersMustBeReadableByEveryUser) {
    const struct {
        std::filesystem::perms perms;
        std::error_code expected;
    } cases[] = {
        {std::filesystem::perms(0644), {}},
        {std::filesystem::perms(0444), {}},
        {std::filesystem::perms(0640), MakeFileProblem(FileProblem::kPrivate)},
        {std::filesystem::perms(0600), MakeFileProblem(FileProblem::kPrivate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.perms));
        std::filesystem::permissions(file, c.perms);
        std::string bytes;
        std::error_code error;
        EXPECT_EQ(ReadFileShownToOthers(file, bytes, error), !c.expected);
        EXPECT_EQ(error, c.expected) << error.message();
        EXPECT_EQ(bytes, c.expected ? "" : "rivi\r\n");
    }
}

TEST_F(FileChecksTest, TheSameFileIsKnownByItsIdentityNotItsName) {
    std::filesystem::create_symlink(file, folder.Path() / "linkki.txt");
    std::filesystem::create_hard_link(file, folder.Path() / "kova.txt");
    const auto other = folder.Write("muu.txt", "rivi\r\n");
    const struct {
        std::filesystem::path name;
        bool same;
    } cases[] = {
        {file, true},
        {folder.Path() / "." / "playlog.txt", true},
        {folder.Path() / "linkki.txt", true},
        {folder.Path() / "kova.txt", true},
        {other, false},  // the same content is another file
        {folder.Path() / "puuttuu.txt", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSameFile(c.name, file), c.same) << c.name;
    EXPECT_FALSE(IsSameFile(folder.Path() / "puuttuu.txt", folder.Path() / "puuttuu.txt"));
}

}  // namespace
}  // namespace norvalo
