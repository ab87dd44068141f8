#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace norvalo {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A source that cannot be read to its end (a folder, a read error) is an error, never an empty file.
bool ReadAll(const std::filesystem::path& path, std::string& bytes, std::error_code& error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = LastError();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = LastError();
            ::close(descriptor);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    return true;
}

// The rename itself reaches the disk only with its folder.
void SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, unsigned newFileMode) {
    std::error_code ignored;
    return ReplaceFileContent(target, bytes, ignored, newFileMode);
}

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, std::error_code& error,
                        unsigned newFileMode) {
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = LastError();
        return false;
    }

    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode;
    bool done = ::fchmod(descriptor, mode) == 0 && WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    if (!done) error = LastError();
    if (::close(descriptor) != 0 && done) {
        error = LastError();
        done = false;
    }
    if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = LastError();
        done = false;
    }
    if (!done) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    error.clear();
    return true;
}

bool ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                         std::error_code& error, unsigned newFileMode) {
    std::string bytes;
    if (!ReadAll(source, bytes, error)) return false;
    return ReplaceFileContent(target, bytes, error, newFileMode);
}

}  // namespace norvalo
