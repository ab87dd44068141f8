#pragma once
// Reads a ZIP archive back with libzip, as a spreadsheet program would open it. The tools that
// check what the program wrote (zipinfo, xmllint, soffice) come with it.
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ExternalTools.h"

namespace norvalo::test {

struct ZipEntry {
    std::string name;
    std::string bytes;
    std::uint16_t method = 0;  // ZIP_CM_STORE or ZIP_CM_DEFLATE
};

// Every entry in archive order; nothing when the archive cannot be opened or read.
inline std::optional<std::vector<ZipEntry>> ReadZipEntries(const std::filesystem::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) return std::nullopt;
    std::vector<ZipEntry> entries;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* file = nullptr;
        ok = zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
             (file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) != nullptr;
        if (!ok) break;
        ZipEntry entry{stat.name, std::string(static_cast<size_t>(stat.size), '\0'), stat.comp_method};
        ok = zip_fread(file, entry.bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    if (!ok) return std::nullopt;
    return entries;
}

inline const ZipEntry* FindEntry(const std::vector<ZipEntry>& entries, const std::string& name) {
    for (const ZipEntry& entry : entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace norvalo::test
