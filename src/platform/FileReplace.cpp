#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileChecks.h"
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

// Read-only for this user, or with no write bit at all: the owner's "leave this file alone".
bool IsReadOnly(const std::filesystem::path& file, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// How many links are followed before the chain counts as a loop, as the system does (ELOOP).
constexpr int kMaxLinks = 40;

}  // namespace

std::filesystem::path ResolveLinks(const std::filesystem::path& target, std::error_code& error) {
    std::filesystem::path file = target;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            error.clear();
            return file;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error) return {};
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    error = {ELOOP, std::generic_category()};
    return {};
}

bool CheckReplaceable(const std::filesystem::path& target, std::error_code& error) {
    const std::filesystem::path file = ResolveLinks(target, error);
    if (error) return false;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // Not there yet: the folder decides, when the temporary file is made.
        if (errno == ENOENT) return true;
        error = LastSystemError();
        return false;
    }
    if ((error = CheckRegularFileMode(info.st_mode))) return false;
    if (IsReadOnly(file, info)) {
        error = MakeFileProblem(FileProblem::kReadOnly);
        return false;
    }
    return true;
}

bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, unsigned newFileMode) {
    std::error_code ignored;
    return ReplaceFileContent(target, bytes, ignored, newFileMode);
}

bool ReplaceFileContent(const std::filesystem::path& requested, std::string_view bytes, std::error_code& error,
                        unsigned newFileMode) {
    if (!CheckReplaceable(requested, error)) return false;
    // The file a link leads to is the one replaced; the link itself stays.
    const std::filesystem::path target = ResolveLinks(requested, error);
    if (error) return false;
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
