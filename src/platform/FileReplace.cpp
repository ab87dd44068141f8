#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileDescriptor.h"

namespace norvalo {
namespace {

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
        error = LastSystemError();
        return false;
    }

    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode;
    bool done = ::fchmod(descriptor, mode) == 0 && WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    if (!done) error = LastSystemError();
    if (::close(descriptor) != 0 && done) {
        error = LastSystemError();
        done = false;
    }
    if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = LastSystemError();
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
    if (!ReadWholeFile(source, bytes, error)) return false;
    return ReplaceFileContent(target, bytes, error, newFileMode);
}

}  // namespace norvalo
