/*
 * Builds and reads the ZIP package of an OpenDocument spreadsheet. WritePackage is the entry
 * point: the build step fills two block outputs, the manifest and meta texts are generated here,
 * and the entries are listed with the stored mimetype first. BuildZipArchive then packs them into
 * an in-memory libzip source, and the bytes replace the target through ReplaceFileContent.
 * ReadZipEntry does the reverse for a single entry and caps the size it will unpack. One `created`
 * moment feeds both the meta dates and every entry's modification time.
 */
#include "odf/ODFPackage.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "odf/ODFXmlText.h"
#include "platform/FileReplace.h"
#include "platform/SystemError.h"

namespace norvalo {
namespace {

// This starts both manifest.xml and meta.xml; JoinLines puts every later line after a CR LF.
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// This is appended to the namespace URNs, giving for example
// "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0".
constexpr const char* kVersion = "1.0";
constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr const char* kXLink = "http://www.w3.org/1999/xlink";
// zlib's own default (Z_DEFAULT_COMPRESSION); libzip's "default" would be the slower level 9.
constexpr zip_uint32_t kDeflateLevel = 6;

std::string Escaped(std::wstring_view text) { return XmlEscaped(text, XmlContext::Text); }

// The lines joined with CR LF; the last one has no line end.
std::string JoinLines(std::initializer_list<std::string> lines) {
    // JoinLines({"a", "b"}) gives "a\r\nb". The separator is keyed on the text being non-empty, so
    // an empty first line adds no line end.
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// The path is inserted as given, with no escaping, so it must already be valid inside an attribute
// value.
std::string ManifestFileEntry(const char* path) {
    return std::string(" <manifest:file-entry manifest:full-path=\"") + path +
           "\" manifest:media-type=\"text/xml\"/>";
}

// "Norvalo (beta)/1/2.0.0": the version is split at its first full stop.
std::string Generator(const ODFMetaInfo& info) {
    const size_t stop = info.productVersion.find(L'.');
    const std::wstring major = info.productVersion.substr(0, stop);
    const std::wstring rest = stop == std::wstring::npos ? std::wstring() : info.productVersion.substr(stop + 1);
    return Escaped(info.programTitle) + "/" + Escaped(major) + "/" + Escaped(rest);
}

// zip_discard frees an archive without writing it, so every early return leaves nothing behind;
// the success path releases the pointer after zip_close.
struct ZipArchiveDeleter {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The fragments point into entry.blocks without copying them, and the freep flag 0 tells libzip
// not to free them. libzip reads them only at zip_close, so the entries must outlive that call, as
// the caller's vector does.
bool AddEntry(zip_t* archive, const ODFZipEntry& entry, std::time_t modified) {
    // The blocks stay where they are until the archive is closed.
    std::vector<zip_buffer_fragment_t> fragments;
    for (const std::string& block : entry.blocks)
        if (!block.empty())
            fragments.push_back({reinterpret_cast<zip_uint8_t*>(const_cast<char*>(block.data())), block.size()});
    // When every block is empty, or there are none, the entry gets an empty buffer source rather
    // than zero fragments.
    zip_source_t* source = fragments.empty() ? zip_source_buffer(archive, nullptr, 0, 0)
                                             : zip_source_buffer_fragment(archive, fragments.data(), fragments.size(), 0);
    if (!source) return false;
    // With flags 0 there is no overwrite, so a name already in the archive fails here and the
    // whole build fails.
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
    // A failed add leaves the source with the caller; only a successful add hands it to the
    // archive.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Readers find the media type at a fixed offset only when the first entry's local header has
    // no extra field; the library leaves a new entry without one, and this makes sure of it.
    if (zip_file_extra_fields_count(archive, at, ZIP_FL_LOCAL | ZIP_FL_CENTRAL) > 0 &&
        zip_file_extra_field_delete(archive, at, ZIP_EXTRA_FIELD_ALL, ZIP_FL_LOCAL | ZIP_FL_CENTRAL) < 0)
        return false;
    // A stored entry uses level 0; otherwise it is deflated at level 6. Every entry gets the same
    // mtime, so the archive carries a single date.
    return zip_set_file_compression(archive, at, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                    entry.stored ? 0 : kDeflateLevel) == 0 &&
           zip_file_set_mtime(archive, at, modified, 0) == 0;
}

// Reads the whole of a closed in-memory archive.
std::optional<std::string> ReadSource(zip_source_t* source) {
    // The size must be present in the stat, because the buffer is sized from it; a short read
    // counts as failure.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) < 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
    if (zip_source_open(source) < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
    return bytes;
}

}  // namespace

// The manifest lists the package root with the spreadsheet media type and the three XML documents;
// it lists neither mimetype nor itself.
std::string ODFManifestXml() {
    return JoinLines({
        kXmlDeclaration,
        std::string(" <manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:") +
            kVersion + "\">",
        std::string(" <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"") +
            kODFSpreadsheetMediaType + "\" />",
        ManifestFileEntry("content.xml"),
        ManifestFileEntry("meta.xml"),
        ManifestFileEntry("styles.xml"),
        " </manifest:manifest>",
    });
}

// gmtime_r gives UTC without shared state. For example, tm_year 111 and tm_mon 2 print as
// "2011-03". The result is 20 characters, well inside the 64-character buffer.
std::string ODFTimeStamp(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// creation-date and dc:date share one stamp. WritePackage always fills `created`, so the clock is
// read here only when this is called directly.
std::string ODFMetaXml(const ODFMetaInfo& info) {
    const std::string title = Escaped(info.programTitle);
    const std::string stamp = ODFTimeStamp(info.created.value_or(std::chrono::system_clock::now()));
    return JoinLines({
        kXmlDeclaration,
        " <office:document-meta",
        std::string(" \txmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:") + kVersion + "\"",
        std::string(" \txmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:") + kVersion + "\"",
        std::string(" \txmlns:dc=\"") + kDublinCore + "\"",
        std::string(" \txmlns:xlink=\"") + kXLink + "\"",
        " \toffice:version=\"1.1\">",
        " \t<office:meta>",
        " \t\t<meta:generator>" + Generator(info) + "</meta:generator>",
        " \t\t<meta:initial-creator>" + title + "</meta:initial-creator>",
        " \t\t<dc:creator>" + title + "</dc:creator>",
        " \t\t<meta:creation-date>" + stamp + "</meta:creation-date>",
        " \t\t<dc:date>" + stamp + "</dc:date>",
        " \t</office:meta>",
        " </office:document-meta>",
    });
}

// The memory source starts empty, and ZIP_TRUNCATE writes a new archive into it. Each libzip call
// gets a freshly initialised error record that is finished straight after.
std::optional<std::string> BuildZipArchive(const std::vector<ODFZipEntry>& entries, std::time_t modified) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, ZipSourceDeleter> memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!memory) return std::nullopt;

    zip_error_init(&error);
    std::unique_ptr<zip_t, ZipArchiveDeleter> archive(zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!archive) return std::nullopt;
    // The archive now holds the source too; keep it alive past zip_close to read the result.
    zip_source_keep(memory.get());

    // The first failed entry stops the build; the deleter discards the archive, and no bytes come
    // back.
    for (const ODFZipEntry& entry : entries)
        if (!AddEntry(archive.get(), entry, modified)) return std::nullopt;
    // zip_close compresses and writes every entry, reading the block fragments at this point.
    if (zip_close(archive.get()) < 0) return std::nullopt;
    archive.release();  // closed and freed by zip_close
    // The kept source now holds the finished archive. Its unique_ptr drops the last reference on
    // return.
    return ReadSource(memory.get());
}

// Empty input is refused before libzip sees it.
std::optional<std::string> ReadZipEntry(std::string_view archiveBytes, const std::string& name) {
    if (archiveBytes.empty()) return std::nullopt;
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, ZipSourceDeleter> memory(
        zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error));
    zip_error_fini(&error);
    if (!memory) return std::nullopt;
    zip_error_init(&error);
    std::unique_ptr<zip_t, ZipArchiveDeleter> archive(zip_open_from_source(memory.get(), ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!archive) return std::nullopt;
    // This is reached only when opening succeeded; if opening fails, the unique_ptr still owns and
    // frees the source.
    memory.release();  // the archive owns its source now

    zip_stat_t stat;
    zip_stat_init(&stat);
    // The name is looked up exactly as given (flags 0), and the size must be known before the
    // buffer is sized.
    if (zip_stat(archive.get(), name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    // Only what a results file could hold is unpacked: a forged size must not take the memory.
    constexpr zip_uint64_t kLargestEntry = 256u * 1024 * 1024;
    // The cap is 268,435,456 bytes, checked against the archive's stated size before any
    // allocation.
    if (stat.size > kLargestEntry) return std::nullopt;
    zip_file_t* file = zip_fopen(archive.get(), name.c_str(), 0);
    if (!file) return std::nullopt;
    std::string bytes(static_cast<size_t>(stat.size), '\0');
    // A read shorter than the stated size (a damaged entry) gives nothing rather than a truncated
    // text.
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
    return bytes;
}

bool WritePackage(const std::filesystem::path& target, const ODFBuildStep& build, const ODFMetaInfo& info,
                  std::wstring* error) {
    // The lambda sets `error` only when a pointer was given, and always returns false so each step
    // can return it directly.
    const auto fail = [error](std::wstring why) {
        if (error) *error = std::move(why);
        return false;
    };
    CODFBlockOutput styles;
    CODFBlockOutput content;
    // A failed build returns before any archive or file is touched.
    if (!build(styles, content)) return fail(L"Could not build the spreadsheet's documents");

    // mimetype first and stored: the package format requires it so.
    const auto created = info.created.value_or(std::chrono::system_clock::now());
    // The copy carries the resolved moment, so meta.xml and every entry's mtime show the same time
    // even when `info.created` was empty.
    ODFMetaInfo stamped = info;
    stamped.created = created;
    std::vector<ODFZipEntry> entries;
    // mimetype goes first and stored, without an extra field; AddEntry guarantees that part.
    entries.push_back({"mimetype", {kODFSpreadsheetMediaType}, true});
    entries.push_back({"META-INF/manifest.xml", {ODFManifestXml()}});
    entries.push_back({"meta.xml", {ODFMetaXml(stamped)}});
    // TakeBlocks moves the blocks, so the large documents are not copied, and the outputs are left
    // empty.
    entries.push_back({"styles.xml", styles.TakeBlocks()});
    entries.push_back({"content.xml", content.TakeBlocks()});
    const std::optional<std::string> archive =
        BuildZipArchive(entries, std::chrono::system_clock::to_time_t(created));
    if (!archive) return fail(L"Could not pack the spreadsheet archive");
    std::error_code written;
    // `written` carries the system error that ReplaceFailureText turns into the message.
    if (!ReplaceFileContent(target, *archive, written))
        return fail(L"Could not write the spreadsheet file: " + ReplaceFailureText(target, written));
    // A success clears any message left over from an earlier call.
    if (error) error->clear();
    return true;
}

}  // namespace norvalo
