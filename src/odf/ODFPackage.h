#pragma once
// An OpenDocument spreadsheet file: a ZIP archive that starts with the stored "mimetype" entry
// (so that readers recognise the file from its first bytes), followed by the manifest, the meta
// data, styles.xml and content.xml, each deflated.
//
// The archive is built in memory and replaces the target file whole: a failed save leaves the
// previous file as it was and no temporary file behind.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odf/ODFNode.h"

namespace norvalo {

// Writes styles.xml and content.xml; false when either could not be written.
using ODFBuildStep = std::function<bool(CODFOutput& styles, CODFOutput& content)>;

// What meta.xml says about the file.
struct ODFMetaInfo {
    std::wstring programTitle = L"Norvalo (beta)";
    std::wstring productVersion = L"1.2.0.0";
    // The moment of the save; the clock's now when not given.
    std::optional<std::chrono::system_clock::time_point> created;
};

// One entry of the archive, in the order of the archive: its bytes are its blocks joined.
struct ODFZipEntry {
    std::string name;
    std::vector<std::string> blocks;
    bool stored = false;  // true: kept uncompressed; otherwise deflated at zlib's default level
};

inline constexpr const char* kODFSpreadsheetMediaType = "application/vnd.oasis.opendocument.spreadsheet";

std::string ODFManifestXml();
std::string ODFMetaXml(const ODFMetaInfo& info);
// "2011-03-01T18:05:00Z": the moment in UTC.
std::string ODFTimeStamp(std::chrono::system_clock::time_point moment);

// The archive's bytes, every entry dated `modified`; nothing when the ZIP library failed.
std::optional<std::string> BuildZipArchive(const std::vector<ODFZipEntry>& entries, std::time_t modified);

// One entry of an archive held in memory, unpacked; nothing when the bytes are no archive or the
// archive has no such entry (or a damaged one).
std::optional<std::string> ReadZipEntry(std::string_view archive, const std::string& name);

// Builds the documents with `build`, packs them and replaces the target file. False when the build
// step, the archive or the file failed; the target is then untouched and `error` (when given) says
// which step failed and why.
bool WritePackage(const std::filesystem::path& target, const ODFBuildStep& build, const ODFMetaInfo& info = {},
                  std::wstring* error = nullptr);

}  // namespace norvalo
