// Replacing a file whole: with given bytes or with a copy of another file. The target is either
// the old file or the new one, an existing target keeps its permissions, and a failure leaves the
// target as it was, tells why, and leaves no temporary file beside it.
#include "platform/FileReplace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::ReadFile;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

class FileReplaceTest : public ::testing::Test {
protected:
    TempFolder folder;
    TempFolder elsewhere;  // another folder, as the team play's temporary files are
};

TEST_F(FileReplaceTest, CopyReplacesTheWholeTargetAndLeavesTheSource) {
    const auto target = folder.Write("tulokset.html", std::string(5000, 'x'));
    const auto source = elsewhere.Write("PTP123.tmp", "<html>uusi</html>\r\n");
    std::error_code error = std::make_error_code(std::errc::io_error);
    ASSERT_TRUE(ReplaceFileWithCopy(target, source, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFile(target), "<html>uusi</html>\r\n");
    EXPECT_EQ(ReadFile(source), "<html>uusi</html>\r\n");
    EXPECT_THAT(Names(folder.Path()), ElementsAre("tulokset.html"));
}

TEST_F(FileReplaceTest, CopyKeepsAnExistingTargetsPermissionsAndGivesANewOneItsMode) {
    const auto target = folder.Write("tulokset.html", "vanha");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const auto source = elsewhere.Write("PTP123.tmp", "uusi");
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);  // a private temporary file
    std::error_code error;
    ASSERT_TRUE(ReplaceFileWithCopy(target, source, error));
    EXPECT_EQ(Mode(target), 0640u);

    const auto fresh = folder.Path() / "uusi.html";
    ASSERT_TRUE(ReplaceFileWithCopy(fresh, source, error));
    EXPECT_EQ(Mode(fresh), 0644u) << "not the temporary file's private mode";
    const auto chosen = folder.Path() / "oma.html";
    ASSERT_TRUE(ReplaceFileWithCopy(chosen, source, error, 0600));
    EXPECT_EQ(Mode(chosen), 0600u);
    EXPECT_EQ(ReadFile(chosen), "uusi");
}

TEST_F(FileReplaceTest, AnEmptySourceEmptiesTheTarget) {
    const auto target = folder.Write("tulokset.html", "vanha");
    const auto source = elsewhere.Write("tyhja.tmp", "");
    std::error_code error;
    ASSERT_TRUE(ReplaceFileWithCopy(target, source, error));
    EXPECT_EQ(ReadFile(target), "");
}

TEST_F(FileReplaceTest, ASourceThatCannotBeReadLeavesTheTargetUntouched) {
    const auto target = folder.Write("tulokset.html", "vanha");
    const struct {
        const char* name;
        std::filesystem::path source;
        std::errc expected;
    } cases[] = {
        {"missing", elsewhere.Path() / "puuttuu.tmp", std::errc::no_such_file_or_directory},
        {"a folder", elsewhere.Path(), std::errc::is_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        EXPECT_FALSE(ReplaceFileWithCopy(target, c.source, error));
        EXPECT_EQ(error, std::make_error_code(c.expected)) << error.message();
        EXPECT_EQ(ReadFile(target), "vanha");
        EXPECT_THAT(Names(folder.Path()), ElementsAre("tulokset.html"));
    }
}

TEST_F(FileReplaceTest, ATargetThatCannotBeWrittenIsAnErrorAndLeavesNothingBehind) {
    const auto source = elsewhere.Write("PTP123.tmp", "uusi");
    const struct {
        const char* name;
        std::filesystem::path target;
        std::errc expected;
    } cases[] = {
        {"folder missing", folder.Path() / "puuttuu" / "tulokset.html", std::errc::no_such_file_or_directory},
        {"target is a folder", folder.Path() / "kansio", std::errc::is_a_directory},
    };
    std::filesystem::create_directory(folder.Path() / "kansio");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        EXPECT_FALSE(ReplaceFileWithCopy(c.target, source, error));
        EXPECT_EQ(error, std::make_error_code(c.expected)) << error.message();
        EXPECT_THAT(Names(folder.Path()), ElementsAre("kansio"));
        EXPECT_EQ(ReadFile(source), "uusi");
    }
}

TEST_F(FileReplaceTest, ContentWithAnErrorCodeTellsWhyAndClearsItOnSuccess) {
    std::error_code error;
    EXPECT_FALSE(ReplaceFileContent(folder.Path() / "puuttuu" / "a.txt", "x", error));
    EXPECT_EQ(error, std::make_error_code(std::errc::no_such_file_or_directory));
    const auto target = folder.Path() / "a.txt";
    EXPECT_TRUE(ReplaceFileContent(target, std::string("a\0b", 3), error));
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFile(target), std::string("a\0b", 3));
    EXPECT_THAT(Names(folder.Path()), UnorderedElementsAre("a.txt"));
}

}  // namespace
}  // namespace norvalo
