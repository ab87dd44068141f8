// Replacing a file whole: with given bytes or with a copy of another file. The target is either
// the old file or the new one, an existing target keeps its permissions, and a failure leaves the
// target as it was, tells why, and leaves no temporary file beside it.
#include "platform/FileReplace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileChecks.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

namespace norvalo {
namespace {

using test::ReadFile;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Keeps the permission bits together with the setuid, setgid and sticky bits and drops the file
// type; a failed stat leaves the zeroed struct, so a missing path gives 0.
unsigned Mode(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Lists the entry names in directory order, which is unspecified, so the tests use ElementsAre
// only for a single expected name and UnorderedElementsAre otherwise; it shows that no temporary
// file was left beside a target.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Targets go in folder and sources in elsewhere, so a Names check of folder sees only what the
// replace left next to the target.
class FileReplaceTest : public ::testing::Test {
protected:
    TempFolder folder;
    TempFolder elsewhere;  // another folder, as the team play's temporary files are
};

TEST_F(FileReplaceTest, CopyReplacesTheWholeTargetAndLeavesTheSource) {
    const auto target = folder.Write("tulokset.html", std::string(5000, 'x'));
    const auto source = elsewhere.Write("PTP123.tmp", "<html>uusi</html>\r\n");
    // The error starts set, so the EXPECT_FALSE below shows that success clears it rather than
    // merely leaving it alone.
    std::error_code error = std::make_error_code(std::errc::io_error);
    ASSERT_TRUE(ReplaceFileWithCopy(target, source, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFile(target), "<html>uusi</html>\r\n");
    EXPECT_EQ(ReadFile(source), "<html>uusi</html>\r\n");
    EXPECT_THAT(Names(folder.Path()), ElementsAre("tulokset.html"));
}

// The source is made private on purpose: the existing 0640 target must keep its own mode, not take
// 0600 from the copy.
TEST_F(FileReplaceTest, CopyKeepsAnExistingTargetsPermissionsAndGivesANewOneItsMode) {
    const auto target = folder.Write("tulokset.html", "vanha");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const auto source = elsewhere.Write("PTP123.tmp", "uusi");
    ASSERT_EQ(::chmod(source.c_str(), 0600), 0);  // a private temporary file
    std::error_code error;
    ASSERT_TRUE(ReplaceFileWithCopy(target, source, error));
    EXPECT_EQ(Mode(target), 0640u);

    // A target that did not exist gets a default mode of 0644 unless a fourth argument names one,
    // as 0600 does for oma.html.
    const auto fresh = folder.Path() / "uusi.html";
    ASSERT_TRUE(ReplaceFileWithCopy(fresh, source, error));
    EXPECT_EQ(Mode(fresh), 0644u) << "not the temporary file's private mode";
    const auto chosen = folder.Path() / "oma.html";
    ASSERT_TRUE(ReplaceFileWithCopy(chosen, source, error, 0600));
    EXPECT_EQ(Mode(chosen), 0600u);
    EXPECT_EQ(ReadFile(chosen), "uusi");
}

// A zero-length source is still a successful copy and empties the target, not a failure or a
// no-op.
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
    // The same target serves every case, so each case must find it still holding "vanha" and still
    // alone in its folder.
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
    // Created after the cases are built but before they run; in both cases only this folder may
    // remain, so a failed copy neither creates the target nor leaves a temporary file.
    std::filesystem::create_directory(folder.Path() / "kansio");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        EXPECT_FALSE(ReplaceFileWithCopy(c.target, source, error));
        EXPECT_EQ(error, std::make_error_code(c.expected)) << error.message();
        EXPECT_THAT(Names(folder.Path()), ElementsAre("kansio"));
        // A failed copy does not consume or change its source.
        EXPECT_EQ(ReadFile(source), "uusi");
    }
}

TEST_F(FileReplaceTest, ContentWithAnErrorCodeTellsWhyAndClearsItOnSuccess) {
    std::error_code error;
    EXPECT_FALSE(ReplaceFileContent(folder.Path() / "puuttuu" / "a.txt", "x", error));
    EXPECT_EQ(error, std::make_error_code(std::errc::no_such_file_or_directory));
    const auto target = folder.Path() / "a.txt";
    // The length of 3 keeps the NUL in the content, so the test shows that the bytes are written
    // whole and not cut short at "a".
    EXPECT_TRUE(ReplaceFileContent(target, std::string("a\0b", 3), error));
    EXPECT_FALSE(error);
    EXPECT_EQ(ReadFile(target), std::string("a\0b", 3));
    EXPECT_THAT(Names(folder.Path()), UnorderedElementsAre("a.txt"));
}

// One rule for every replaced file: the file a link leads to is replaced and the link stays a link,
// also when the link leads through another link or to a file not made yet.
TEST_F(FileReplaceTest, ALinkIsFollowedAndTheFileItLeadsToReplaced) {
    // The real file is 0640 so that the mode check after the loop shows that writing through a
    // link keeps the linked file's permissions.
    const auto real = elsewhere.Write("oikea.html", "vanha");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, folder.Path() / "linkki.html");
    // A relative link is resolved against the folder that holds it, so toinen.html leads to
    // linkki.html and then on to the real file.
    std::filesystem::create_symlink("linkki.html", folder.Path() / "toinen.html");  // relative, via a link
    // This link dangles: the write must create the file at the link's destination and leave the
    // link in place.
    std::filesystem::create_symlink(elsewhere.Path() / "tuleva.html", folder.Path() / "tuleva.html");
    const struct {
        const char* link;
        std::filesystem::path file;
    } cases[] = {
        {"linkki.html", real},
        {"toinen.html", real},
        {"tuleva.html", elsewhere.Path() / "tuleva.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::error_code error;
        ASSERT_TRUE(ReplaceFileContent(folder.Path() / c.link, std::string("uusi ") + c.link, error)) << error.message();
        // Renaming a new file onto the link's own name would turn the link into a plain file; this
        // check shows that the link survives the write.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / c.link));
        EXPECT_EQ(ReadFile(c.file), std::string("uusi ") + c.link);
    }
    EXPECT_EQ(Mode(real), 0640u);
    EXPECT_THAT(Names(folder.Path()), UnorderedElementsAre("linkki.html", "toinen.html", "tuleva.html"));
}

// What cannot be replaced is refused before anything is written, without waiting on a pipe.
TEST_F(FileReplaceTest, WhatIsNoPlainWritableFileIsRefusedAndLeftAsItWas) {
    const auto readOnly = folder.Write("lukittu.html", "vanha");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const auto pipe = folder.Path() / "putki";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto socketPath = folder.Path() / "pistoke";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length limit is one less than the buffer, so the zero-initialised address keeps its
    // terminating NUL.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding creates a socket file at the path; it stays in the folder after close, as the Names
    // check below expects.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A link that points at itself cannot be resolved and is reported as too many levels of links.
    std::filesystem::create_symlink("silmukka", folder.Path() / "silmukka");
    const struct {
        const char* name;
        std::filesystem::path target;
        std::error_code expected;
    } cases[] = {
        {"read-only file", readOnly, MakeFileProblem(FileProblem::kReadOnly)},
        {"link to a read-only file", folder.Path() / "linkki", MakeFileProblem(FileProblem::kReadOnly)},
        {"named pipe", pipe, MakeFileProblem(FileProblem::kNamedPipe)},
        {"device", "/dev/null", MakeFileProblem(FileProblem::kDevice)},
        {"socket", socketPath, MakeFileProblem(FileProblem::kSocket)},
        {"loop of links", folder.Path() / "silmukka", std::make_error_code(std::errc::too_many_symbolic_link_levels)},
    };
    std::filesystem::create_symlink(readOnly, folder.Path() / "linkki");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        // A named pipe without a reader would block a plain open for writing, so the refusal has
        // to come from a check made before any open.
        EXPECT_FALSE(ReplaceFileContent(c.target, "uusi", error));
        EXPECT_EQ(error, c.expected) << error.message();
    }
    ::close(sock);
    EXPECT_EQ(ReadFile(readOnly), "vanha");
    EXPECT_EQ(Mode(readOnly), 0444u);
    EXPECT_THAT(Names(folder.Path()), UnorderedElementsAre("lukittu.html", "putki", "pistoke", "silmukka", "linkki"));
    // The kReadOnly problem carries its own message text, which the program shows to the user.
    EXPECT_EQ(MakeFileProblem(FileProblem::kReadOnly).message(), "The file is read-only");
}

// As an ordinary user a file without write permission is read-only although its folder would let
// the rename replace it; a folder that is not writable refuses a new file.
TEST_F(FileReplaceTest, AsAnOrdinaryUserFilesAndFoldersWithoutWritePermissionAreRefused) {
    // The folder is opened to everyone so that the rename alone could replace the file; the
    // refusal then has to come from the file's own mode.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const auto others = folder.Write("muiden.html", "vanha");
    ASSERT_EQ(::chmod(others.c_str(), 0644), 0);
    // Only root can create a file that belongs to another user than the one the replace runs as.
    if (::geteuid() != 0) GTEST_SKIP() << "the file must belong to another user: run as root to test this";
    std::filesystem::create_directory(folder.Path() / "lukittu");
    // With 0555 only root may add entries here, so the unprivileged create must fail.
    ASSERT_EQ(::chmod((folder.Path() / "lukittu").c_str(), 0555), 0);
    const auto result = test::RunUnprivileged([&] {
        std::error_code readOnly;
        std::error_code noFolder;
        const bool replaced = ReplaceFileContent(others, "uusi", readOnly);
        const bool created = ReplaceFileContent(folder.Path() / "lukittu" / "uusi.html", "uusi", noFolder);
        // Each failed expectation sets its own bit: 1 for the replace and 2 for the create, so a
        // result of 3 means both went wrong and 0 means both were refused as expected.
        return (!replaced && readOnly == MakeFileProblem(FileProblem::kReadOnly) ? 0 : 1) +
               (!created && noFolder == std::errc::permission_denied ? 0 : 2);
    });
    ASSERT_TRUE(result) << "could not run as an ordinary user";
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(ReadFile(others), "vanha");
    EXPECT_THAT(Names(folder.Path() / "lukittu"), ElementsAre());
}

// Runs `command` as the ordinary user "nobody" through runuser, as another user on the machine would.
bool RunAsNobody(const std::string& command) {
    // std::system returns 0 only when the command ran and exited with status 0; all output is
    // discarded.
    const std::string line = "runuser -u nobody -- " + command + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// A link another user planted in a shared sticky folder must not lead a write of the super-user to
// a file only the super-user may write, whatever fs.protected_symlinks says; links of the program's
// own user, and links of the folder's owner, are still followed.
TEST_F(FileReplaceTest, ALinkAnotherUserPlantedIsRefusedAndNamed) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user can only be planted for a test run as root";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const auto shared = folder.Path() / "jaettu";
    std::filesystem::create_directory(shared);
    // The sticky bit with write for everyone makes a shared folder in which each user can add
    // links that others cannot remove.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);  // like /tmp
    const auto nobodysOwn = folder.Path() / "nobodyn";
    std::filesystem::create_directory(nobodysOwn);
    // The folder must belong to the user that RunAsNobody plants links as, so that the folder
    // owner's link case really is the owner's own.
    ASSERT_EQ(::chown(nobodysOwn.c_str(), 65534, 65534), 0);
    const auto secret = elsewhere.Write("salainen", "vain rootille");
    // The secret is writable only by root, so a write that followed the planted link would change
    // a file nobody could change.
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(RunAsNobody("ln -s " + secret.string() + " " + (shared / "tulokset.html").string()))
        << "runuser could not plant a link as nobody";
    // A link to a folder, planted to be used as a middle part of a path rather than as the last
    // name.
    ASSERT_TRUE(RunAsNobody("ln -s " + elsewhere.Path().string() + " " + (shared / "kansio").string()));
    ASSERT_TRUE(RunAsNobody("ln -s " + (elsewhere.Path() / "nobodyn.html").string() + " " +
                            (nobodysOwn / "tulokset.html").string()));
    // Created by the test process itself, so this link belongs to the program's own user.
    std::filesystem::create_symlink(elsewhere.Path() / "oma.html", shared / "oma.html");

    const struct {
        const char* name;
        std::filesystem::path target;
        std::filesystem::path refusedLink;  // empty: the link is followed
        std::filesystem::path written;
    } cases[] = {
        {"another user's link in a sticky folder", shared / "tulokset.html", shared / "tulokset.html", {}},
        {"another user's link as a folder on the way", shared / "kansio" / "salainen", shared / "kansio", {}},
        {"the program's own link", shared / "oma.html", {}, elsewhere.Path() / "oma.html"},
        {"the folder owner's link", nobodysOwn / "tulokset.html", {}, elsewhere.Path() / "nobodyn.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        const bool replaced = ReplaceFileContent(c.target, "tulossivu", error);
        if (c.refusedLink.empty()) {
            EXPECT_TRUE(replaced) << error.message();
            EXPECT_EQ(ReadFile(c.written), "tulossivu");
            continue;
        }
        EXPECT_FALSE(replaced);
        EXPECT_EQ(error, MakeFileProblem(FileProblem::kUntrustedLink)) << error.message();
        // The refused link is the link itself and not the target path: for the folder case it is
        // shared/kansio, not the salainen below it.
        EXPECT_EQ(FindRefusedLink(c.target), c.refusedLink);
        EXPECT_THAT(ReplaceFailureText(c.target, error), ::testing::HasSubstr(c.refusedLink.wstring()));
        std::error_code checked;
        // The check alone gives the same refusal as the write, so a caller can learn it before
        // trying to write.
        EXPECT_FALSE(CheckReplaceable(c.target, checked));
        EXPECT_EQ(checked, MakeFileProblem(FileProblem::kUntrustedLink));
    }
    // The secret keeps its bytes and mode, the planted link stays a link, and the shared folder
    // holds no temporary file.
    EXPECT_EQ(ReadFile(secret), "vain rootille");
    EXPECT_EQ(Mode(secret), 0600u);
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "tulokset.html"));
    EXPECT_THAT(Names(shared), UnorderedElementsAre("tulokset.html", "kansio", "oma.html"));
}

TEST_F(FileReplaceTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
    test::SmallTmpfs disk(64);
    // A mount that cannot be made skips the test, with the reason given by the disk helper.
    if (!disk.IsMounted()) GTEST_SKIP() << disk.WhyNot();
    const auto target = disk.Path() / "tulokset.html";
    // The old page is written while there is still room; this overload is used with no error code.
    ASSERT_TRUE(ReplaceFileContent(target, "vanha sivu"));
    // Fill leaves a file named filler, which is why the final Names check expects it.
    disk.Fill();
    std::error_code error;
    // Here 32 * 1024 gives 32768 bytes, which cannot fit once the disk is full.
    EXPECT_FALSE(ReplaceFileContent(target, std::string(32 * 1024, 'x'), error));
    EXPECT_EQ(error, std::errc::no_space_on_device) << error.message();
    EXPECT_EQ(ReadFile(target), "vanha sivu");
    // Only the target and the filler remain, so whatever was written before the failure has been
    // removed.
    EXPECT_THAT(Names(disk.Path()), UnorderedElementsAre("tulokset.html", "filler"));
}

}  // namespace
}  // namespace norvalo
