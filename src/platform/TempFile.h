#pragma once
// Temporary files that nobody else can guess or read: an unpredictable name made by the system
// (mkstemp) in the system's folder for temporary files ($TMPDIR, else /tmp), permissions 0600.
// Used for the FTP connection test's file and the copies of results files handed to the uploader.
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace norvalo {

// The system's folder for temporary files: $TMPDIR when set, otherwise /tmp.
std::filesystem::path TemporaryFolder();

// Creates "<folder>/<prefix>XXXXXX<suffix>" holding `contents`, readable and writable by its owner
// only. On failure returns an empty path, sets `error` and leaves no file behind.
std::filesystem::path CreatePrivateTempFile(std::string_view prefix, std::string_view suffix, std::string_view contents,
                                            std::error_code& error,
                                            const std::filesystem::path& folder = TemporaryFolder());

// A private temporary copy of `source` (with the same extension), as the team play hands results
// files to the uploader. On failure returns an empty path, sets `error` and leaves no file behind.
std::filesystem::path CopyToPrivateTempFile(const std::filesystem::path& source, std::string_view prefix,
                                            std::error_code& error,
                                            const std::filesystem::path& folder = TemporaryFolder());

// Removes its file when it goes out of scope, whatever happened in between.
class CTempFileGuard {
public:
    explicit CTempFileGuard(std::filesystem::path path = {}) : path_(std::move(path)) {}
    ~CTempFileGuard() { Remove(); }
    CTempFileGuard(const CTempFileGuard&) = delete;
    CTempFileGuard& operator=(const CTempFileGuard&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Removes the file now.
    void Remove();
    // Keeps the file: the guard no longer removes it.
    std::filesystem::path Release() { return std::exchange(path_, {}); }

private:
    std::filesystem::path path_;
};

}  // namespace norvalo
