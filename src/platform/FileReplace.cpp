#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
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
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        error = LastError();
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error = std::make_error_code(std::errc::io_error);
        return false;
    }
    return ReplaceFileContent(target, bytes.str(), error, newFileMode);
}

}  // namespace norvalo
