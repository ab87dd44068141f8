// Why a results file could not be written, as the writers tell the team play run (which names the
// cause in the application log and the window's status): a style sheet that is missing, unnamed or
// a folder; a target that cannot be created or replaced (a device, a read-only file). A
// later success clears the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/CompetitionBuilder.h"
#include "support/LogCapture.h"
#include "support/SmallEvening.h"
#include "support/TempFolder.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {
namespace {

using test::TempFolder;

// Builds one readable style sheet, sets the small evening's rules to use it and plays the evening,
// so every case starts from settings and results that a writer can write without error.
class TeamPlayWriterErrorTest : public ::testing::Test {
protected:
    TeamPlayWriterErrorTest() {
        styleSheet = folder.Write("tyyli.css", "body { color: black; }\r\n");
        test::SetSmallEveningRules(settings);
        settings.SetStyleSheetFile(FromUtf8(styleSheet.string()));
        test::PlaySmallEvening(games, teamPlay);
    }

    // Declared first, so the temporary folder exists before the constructor writes the style sheet
    // into it; members are built in declaration order.
    TempFolder folder;
    test::AppLogCapture appLog;
    std::filesystem::path styleSheet;
    // Stays the good settings for the whole test: each case spoils only a copy, and the success
    // check after each failure writes with these.
    CTeamPlaySettings settings;
    // Given the address of settings, which is declared above it and so is built first.
    CTeamPlay teamPlay{&settings};
    test::CompetitionBuilder games;
};

TEST_F(TeamPlayWriterErrorTest, EachFailureNamesItsCauseAndASuccessClearsIt) {
    // One folder serves as a style sheet path and as a spreadsheet target; the last checks expect
    // it to still be a folder afterwards.
    std::filesystem::create_directory(folder.Path() / "kansio");
    // Never created, so reading it fails with no such file.
    const std::string missingCss = (folder.Path() / "poistettu.css").string();
    const std::string cssFolder = (folder.Path() / "kansio").string();
    // A style sheet of 2 MB would make every results page larger still; sparse, it costs no disk.
    const std::string hugeCss = folder.Write("iso.css", "").string();
    // Grows the empty file to 2 × 1024 × 1024 = 2,097,152 bytes without writing them.
    std::filesystem::resize_file(hugeCss, 2 * 1024 * 1024);
    // The results page is shown to others: a style sheet its owner keeps from them is not put in it.
    const std::string secretCss = folder.Write("salainen.css", "body { color: red; }").string();
    // Mode 0600 lets the owner read and write and gives the group and others nothing, which the
    // writer reports as not readable by every user.
    std::filesystem::permissions(secretCss, std::filesystem::perms(0600));
    const auto readOnly = folder.Write("lukittu.html", "vanha");
    // Only the owner may read it, so writing the page onto it must fail and leave the old text
    // "vanha" in place.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    // One row per failure: which writer to create, how to spoil a copy of the settings, where to
    // write, and the exact error text, which holds the full path for style sheet failures.
    const struct {
        const char* name;
        unsigned type;
        std::function<void(CTeamPlaySettings&)> change;
        std::filesystem::path target;
        std::string error;
    } cases[] = {
        {"style sheet missing", CTeamPlaySettings::kHtml,
         [&](CTeamPlaySettings& s) { s.SetStyleSheetFile(FromUtf8(missingCss)); }, folder.Path() / "a.html",
         "Could not read html header file " + missingCss + ": No such file or directory"},
        {"style sheet is a folder", CTeamPlaySettings::kHtml,
         [&](CTeamPlaySettings& s) { s.SetStyleSheetFile(FromUtf8(cssFolder)); }, folder.Path() / "a.html",
         "Could not read html header file " + cssFolder + ": Is a directory"},
        {"style sheet over the size limit", CTeamPlaySettings::kHtml,
         [&](CTeamPlaySettings& s) { s.SetStyleSheetFile(FromUtf8(hugeCss)); }, folder.Path() / "a.html",
         "Could not read html header file " + hugeCss + ": File too large"},
        {"style sheet kept from others", CTeamPlaySettings::kHtml,
         [&](CTeamPlaySettings& s) { s.SetStyleSheetFile(FromUtf8(secretCss)); }, folder.Path() / "a.html",
         "Could not read html header file " + secretCss + ": Not readable by every user, so not shown to others"},
        {"style sheet is a device without end", CTeamPlaySettings::kHtml,
         [](CTeamPlaySettings& s) { s.SetStyleSheetFile(L"/dev/zero"); }, folder.Path() / "a.html",
         "Could not read html header file /dev/zero: Is a device, not a regular file"},
        {"no style sheet named", CTeamPlaySettings::kHtml, [](CTeamPlaySettings& s) { s.SetStyleSheetFile(L""); },
         folder.Path() / "a.html", "Html header file is not defined"},
        {"page into a missing folder", CTeamPlaySettings::kHtml, [](CTeamPlaySettings&) {},
         folder.Path() / "puuttuu" / "a.html", "Unable to write file: No such file or directory"},
        {"page onto a device", CTeamPlaySettings::kHtml, [](CTeamPlaySettings&) {}, "/dev/full",
         "Unable to write file: Is a device, not a regular file"},
        {"page onto a read-only file", CTeamPlaySettings::kHtml, [](CTeamPlaySettings&) {}, readOnly,
         "Unable to write file: The file is read-only"},
        {"spreadsheet onto a device", CTeamPlaySettings::kOds, [](CTeamPlaySettings&) {}, "/dev/full",
         "Could not write the spreadsheet file: Is a device, not a regular file"},
        {"spreadsheet into a missing folder", CTeamPlaySettings::kOds, [](CTeamPlaySettings&) {},
         folder.Path() / "puuttuu" / "a.ods", "Could not write the spreadsheet file: No such file or directory"},
        {"spreadsheet onto a folder", CTeamPlaySettings::kOds, [](CTeamPlaySettings&) {}, folder.Path() / "kansio",
         "Could not write the spreadsheet file: Is a directory"},
    };
    for (const auto& c : cases) {
        // Puts the row's name into every assertion message from this pass.
        SCOPED_TRACE(c.name);
        // Rows that write onto /dev/full are skipped on a system without that device.
        if (c.target == "/dev/full" && !std::filesystem::exists("/dev/full")) continue;
        // A fresh copy per row keeps one row's style sheet change out of the next row.
        CTeamPlaySettings changed;
        changed.CopyFrom(settings);
        c.change(changed);
        // A new writer per row, so the first error text checked belongs to this row alone.
        const auto writer = CreateTeamPlayWriter(c.type);
        EXPECT_FALSE(writer->WriteResults(c.target, teamPlay, changed));
        EXPECT_EQ(ToUtf8(writer->ErrorText()), c.error);

        // The good target gets the extension of the writer's kind, in the same temporary folder.
        const auto good = folder.Path() / (c.type == CTeamPlaySettings::kOds ? "hyva.ods" : "hyva.html");
        // Reusing the writer that just failed shows that a later success replaces the earlier
        // error text with an empty one.
        EXPECT_TRUE(writer->WriteResults(good, teamPlay, settings));
        EXPECT_EQ(writer->ErrorText(), L"");
    }
    // Failed writes must not have removed or replaced the folder or the read-only file.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "kansio"));
    EXPECT_EQ(test::ReadFile(readOnly), "vanha");
}

}  // namespace
}  // namespace norvalo
