// The spreadsheet file: a ZIP archive whose first entry is the stored media type (readable at a
// fixed offset), then the manifest, the meta data, styles.xml and content.xml, deflated. A failed
// save leaves the target as it was and nothing behind.
#include "odf/ODFPackage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "odf/ODFDocument.h"
#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/ZipReader.h"

namespace norvalo {
namespace {

using test::TempFolder;
using test::ZipEntry;

// The ODF spreadsheet media type. It is 46 characters long, so the stored first entry must also be
// 46 bytes.
constexpr std::string_view kMediaType = "application/vnd.oasis.opendocument.spreadsheet";

// 2011-03-01 18:05:00 UTC
std::chrono::system_clock::time_point FixedMoment() { return std::chrono::system_clock::from_time_t(1299002700); }

// Metadata with a fixed creation moment, so meta.xml comes out the same on every run and can be
// compared with its golden copy. The other fields keep their defaults.
ODFMetaInfo FixedMeta() {
    ODFMetaInfo info;
    info.created = FixedMoment();
    return info;
}

// Default build step: one table with one column and one row. Its only cell holds text with blanks,
// an ampersand and angle brackets, so escaping and space handling show up in content.xml. Styles
// are written before content, and the && stops at the first failed write.
bool BuildSmallSheet(CODFOutput& stylesOut, CODFOutput& contentOut) {
    CODFDocumentStyles styles;
    CODFDocumentContent content;
    CODFTable* table = content.GetSpreadSheet()->AddTable(L"Tulokset", L"defTable");
    table->AddColumn(L"defColumn", 0);
    table->AddRow(L"defRow", 0)->AddCell()->SetValue(L"Pekka & <Matti>");
    return styles.Write(stylesOut, 0) && content.Write(contentOut, 0);
}

// Reads every entry of the archive in order. A failed read is recorded as a non-fatal failure and
// yields an empty list, so callers that index into it must still check the size.
std::vector<ZipEntry> Entries(const std::filesystem::path& path) {
    auto entries = test::ReadZipEntries(path);
    EXPECT_TRUE(entries.has_value()) << "not a readable archive: " << path;
    return entries.value_or(std::vector<ZipEntry>{});
}

class ODFPackageTest : public ::testing::Test {
protected:
    // Writes results.ods in the test folder with the given build step and the fixed metadata. A
    // false result fails the test, but the path is still returned.
    std::filesystem::path Save(const ODFBuildStep& build = BuildSmallSheet) {
        const auto target = folder_.Path() / "results.ods";
        EXPECT_TRUE(WritePackage(target, build, FixedMeta()));
        return target;
    }

    // Nothing but the named files in the folder (no temporary file left behind).
    std::vector<std::string> FolderContent() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            names.push_back(entry.path().filename().string());
        // Sorted so the comparison does not depend on the order of directory iteration.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Holds every file a test writes. Google Test builds a new fixture for each test, so each test
    // gets its own folder.
    TempFolder folder_;
};

TEST_F(ODFPackageTest, ArchiveStartsWithTheStoredMediaTypeAndKeepsTheOtherEntriesInOrder) {
    const std::vector<ZipEntry> entries = Entries(Save());
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "meta.xml", "styles.xml",
                                                "content.xml"}));
    // Checked after the names so a wrong count still prints the full list, and before indexing so
    // entries[0] is in range.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
    EXPECT_EQ(entries[0].bytes, kMediaType);
    EXPECT_EQ(entries[0].bytes.size(), 46u);
    // Every entry after the first must be deflated.
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].method, ZIP_CM_DEFLATE) << entries[i].name;
}

// Readers recognise the file by "mimetype" and the media type at fixed offsets of the first local
// header: no data descriptor, no extra field.
TEST_F(ODFPackageTest, FirstLocalHeaderHoldsTheMediaTypeAtItsFixedOffset) {
    const std::string bytes = test::ReadFile(Save());
    // The local header has 30 fixed bytes, then the 8-byte name, then the data. At least 38 + 46
    // bytes must exist before the reads below.
    ASSERT_GT(bytes.size(), 38u + kMediaType.size());
    // Reads a little-endian 16-bit field, as ZIP stores them. Each byte passes through unsigned
    // char so bytes above 0x7F do not sign-extend.
    auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                                             static_cast<unsigned char>(bytes[at + 1]) << 8); };
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    // Bit 3 of the general purpose flags announces a data descriptor after the data. It must be
    // clear so the local header itself carries the sizes.
    EXPECT_EQ(u16(6) & 0x0008, 0u) << "general purpose flag: data descriptor";
    EXPECT_EQ(u16(8), 0u) << "compression method: stored";
    EXPECT_EQ(u16(26), 8u) << "file name length";
    EXPECT_EQ(u16(28), 0u) << "extra field length";
    // The name starts at offset 30 and the data at 30 + 8 = 38. This holds only because the extra
    // field is empty.
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, kMediaType.size()), kMediaType);
}

TEST_F(ODFPackageTest, ZipInfoSeesTheMediaTypeStoredWithoutExtras) {
    if (!test::ProgramAvailable("zipinfo")) GTEST_SKIP() << "zipinfo is not installed";
    // The path is shell-quoted so it reaches zipinfo as a single argument.
    const auto result = test::RunCommand("zipinfo -v " + test::ShellQuoted(Save().string()));
    ASSERT_EQ(result.status, 0) << result.output;
    // The central directory entries in order; the first one is the media type.
    const size_t first = result.output.find("Central directory entry #1:");
    const size_t second = result.output.find("Central directory entry #2:");
    ASSERT_NE(first, std::string::npos) << result.output;
    ASSERT_NE(second, std::string::npos) << result.output;
    // Only the text of the first entry, so the checks below cannot match lines that belong to
    // later entries.
    const std::string mimetype = result.output.substr(first, second - first);
    EXPECT_NE(mimetype.find("  mimetype\n"), std::string::npos) << mimetype;
    EXPECT_NE(mimetype.find("offset of local header from start of archive:   0\n"), std::string::npos) << mimetype;
    EXPECT_TRUE(std::regex_search(mimetype, std::regex(R"(compression method:\s+none \(stored\))"))) << mimetype;
    EXPECT_TRUE(std::regex_search(mimetype, std::regex(R"(extended local header:\s+no)"))) << mimetype;
    EXPECT_TRUE(std::regex_search(mimetype, std::regex(R"(length of extra field:\s+0 bytes)"))) << mimetype;
    EXPECT_TRUE(std::regex_search(mimetype, std::regex(R"(uncompressed size:\s+46 bytes)"))) << mimetype;
    // Searches the whole output rather than the first entry's text, for the entry count of the
    // archive.
    EXPECT_TRUE(std::regex_search(result.output, std::regex(R"(central directory contains 5 entries)")));
}

TEST_F(ODFPackageTest, ManifestAndMetaMatchTheirGoldenCopies) {
    const std::vector<ZipEntry> entries = Entries(Save());
    // Indexes 1 and 2 are the manifest and meta entries, in the order the first test checks.
    ASSERT_EQ(entries.size(), 5u);
    test::ExpectMatchesGolden("tests/odf/golden/manifest.xml", entries[1].bytes);
    test::ExpectMatchesGolden("tests/odf/golden/meta.xml", entries[2].bytes);
    // The stamp text for the fixed moment, which the golden meta.xml relies on.
    EXPECT_EQ(ODFTimeStamp(FixedMoment()), "2011-03-01T18:05:00Z");
}

TEST_F(ODFPackageTest, MetaDataIsStampedWithTheMomentOfTheSaveInUtc) {
    const auto before = std::chrono::system_clock::now();
    // With default info the stamp is expected to be the current time. The bounds below allow one
    // second either side of the call.
    const std::string meta = ODFMetaXml({});
    const std::regex stamp(R"(<meta:creation-date>(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)</meta:creation-date>)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(meta, match, stamp)) << meta;
    EXPECT_NE(meta.find("<dc:date>" + match[1].str() + "</dc:date>"), std::string::npos) << "the same moment";
    const std::string earliest = ODFTimeStamp(before - std::chrono::seconds(1));
    const std::string latest = ODFTimeStamp(std::chrono::system_clock::now() + std::chrono::seconds(1));
    // String comparison works as time comparison here because the stamp has fixed-width fields
    // running from year down to second.
    EXPECT_LE(earliest, match[1].str());
    EXPECT_GE(latest, match[1].str());
}

TEST_F(ODFPackageTest, GeneratorSplitsTheVersionAtItsFirstFullStop) {
    ODFMetaInfo info = FixedMeta();
    // The text the fixed info's default title and version produce.
    EXPECT_NE(ODFMetaXml(info).find("<meta:generator>Norvalo (beta)/1/2.0.0</meta:generator>"), std::string::npos);
    info.programTitle = L"A & B";
    info.productVersion = L"7";
    // A version without a full stop is written whole before the second slash, with nothing after
    // it. The title is XML-escaped.
    EXPECT_NE(ODFMetaXml(info).find("<meta:generator>A &amp; B/7/</meta:generator>"), std::string::npos);
}

TEST_F(ODFPackageTest, EveryXmlPartIsWellFormedAndTheDocumentsStartAtTheirRoot) {
    const std::vector<ZipEntry> entries = Entries(Save());
    for (const ZipEntry& entry : entries) {
        if (entry.name == "mimetype") continue;
        // Each part is written to disk for the linter, and an empty error text means it parsed.
        // The mimetype entry is plain text, so it is skipped.
        EXPECT_EQ(test::XmlLintErrors(folder_.Write("parts/" + entry.name, entry.bytes)), "") << entry.name;
    }
    const ZipEntry* content = test::FindEntry(entries, "content.xml");
    const ZipEntry* styles = test::FindEntry(entries, "styles.xml");
    ASSERT_TRUE(content && styles);
    EXPECT_TRUE(content->bytes.starts_with("<office:document-content "));
    EXPECT_TRUE(styles->bytes.starts_with("<office:document-styles "));
    // Blanks in cell text become text:s elements, and &, < and > become entities.
    EXPECT_NE(content->bytes.find("<text:p>Pekka<text:s/>&amp;<text:s/>&lt;Matti&gt;</text:p>"), std::string::npos);
}

// A large sheet is collected in many blocks; the archive holds it whole and in order.
TEST_F(ODFPackageTest, LargeSheetReadsBackWhole) {
    std::string expected;
    // The builder writes the same content twice: once into a string to get the expected bytes,
    // then into the package output.
    const auto target = Save([&](CODFOutput& stylesOut, CODFOutput& contentOut) {
        CODFDocumentContent content;
        CODFTable* table = content.GetSpreadSheet()->AddTable(L"Tulokset", L"defTable");
        table->AddColumn(L"defColumn", 0);
        for (int i = 0; i < 20000; ++i) table->AddRow(L"defRow", 0)->AddCell()->SetValue(L"Rivi " + std::to_wstring(i));
        CODFStringOutput whole;
        content.Write(whole, 0);
        expected = whole.Bytes();
        return CODFDocumentStyles().Write(stylesOut, 0) && content.Write(contentOut, 0);
    });
    // 3u << 20 is 3 MiB, so content.xml spans many output blocks.
    ASSERT_GT(expected.size(), 3u << 20) << "more than a few blocks";
    const ZipEntry* content = nullptr;
    const auto entries = Entries(target);
    ASSERT_NE(content = test::FindEntry(entries, "content.xml"), nullptr);
    // EXPECT_TRUE is used instead of EXPECT_EQ so a mismatch does not print megabytes of text.
    EXPECT_TRUE(content->bytes == expected);
}

TEST_F(ODFPackageTest, AFailedBuildLeavesTheTargetAsItWas) {
    const auto target = folder_.Write("results.ods", "previous results");
    bool built = false;
    // This call passes no metadata. The build step writes part of styles.xml and then reports
    // failure.
    EXPECT_FALSE(WritePackage(target, [&](CODFOutput& styles, CODFOutput&) {
        built = true;
        return styles.Write("<office:document-styles") && false;
    }));
    // Shows the build step ran, so the failure comes from its result.
    EXPECT_TRUE(built);
    EXPECT_EQ(test::ReadFile(target), "previous results");
    // No temporary or partial file is left beside the target.
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"results.ods"});
}

TEST_F(ODFPackageTest, ASaveReplacesThePreviousFileWhole) {
    // The previous file is larger than the new archive. The archive must still read back as five
    // entries, so no old bytes can remain after its end.
    folder_.Write("results.ods", std::string(100000, 'x'));
    const auto target = Save();
    EXPECT_EQ(Entries(target).size(), 5u);
    EXPECT_EQ(FolderContent(), std::vector<std::string>{"results.ods"});
}

TEST_F(ODFPackageTest, TargetInAMissingFolderFailsAndLeavesNothing) {
    const auto target = folder_.Path() / "missing" / "results.ods";
    // The missing folder is not created, and nothing is left in the test folder.
    EXPECT_FALSE(WritePackage(target, BuildSmallSheet, FixedMeta()));
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
    EXPECT_TRUE(FolderContent().empty());
}

TEST_F(ODFPackageTest, ArchiveOfAnyEntriesAndBlocksReadsBack) {
    // Each entry is a name, its data as blocks joined in order, and a flag. Empty blocks and an
    // entry with no blocks are allowed.
    const std::vector<ODFZipEntry> entries = {{"stored.txt", {"plain"}, true},
                                              {"dir/deflated.txt", {std::string(10000, 'a'), "", "bc"}, false},
                                              {"empty", {}, false}};
    const std::string expected[] = {"plain", std::string(10000, 'a') + "bc", ""};
    // The second argument is the entry time in seconds since the epoch, the same moment as
    // FixedMoment.
    const auto archive = BuildZipArchive(entries, 1299002700);
    ASSERT_TRUE(archive.has_value());
    // 10000 repeated characters fit under 1000 bytes only if the second entry was deflated.
    EXPECT_LT(archive->size(), 1000u) << "the repeated text was compressed";
    const auto read = test::ReadZipEntries(folder_.Write("any.zip", *archive));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*read)[i].name, entries[i].name);
        EXPECT_EQ((*read)[i].bytes, expected[i]);
    }
}

}  // namespace
}  // namespace norvalo
