#include "platform/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/FileChecks.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"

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

// A link is trusted when it belongs to the user running the program or to the owner of the folder
// it sits in (or to the super-user, who could write any file anyway). Anyone else's link may have
// been planted in a shared folder to lead the program's writes to a file only the program's user
// may write; the kernel's fs.protected_symlinks refuses those in sticky world-writable folders, but
// it can be switched off, so the program asks this of every link it follows, in any folder.
bool IsTrustedLink(const std::filesystem::path& link, const struct stat& linkInfo) {
    if (linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == 0) return true;
    struct stat folderInfo {};
    const auto folder = link.parent_path().empty() ? std::filesystem::path(".") : link.parent_path();
    return ::stat(folder.c_str(), &folderInfo) == 0 && folderInfo.st_uid == linkInfo.st_uid;
}

struct Resolution {
    std::filesystem::path file;         // the file the links lead to
    std::filesystem::path refusedLink;  // the link not followed, when one was refused
    std::error_code error;
};

// Follows every link on the way to `target`, in its folders too, checking each one. The path that
// is returned leads through no link; a part of it that does not exist yet is kept as written.
Resolution Resolve(const std::filesystem::path& target) {
    Resolution result;
    std::vector<std::filesystem::path> remaining(target.begin(), target.end());
    std::reverse(remaining.begin(), remaining.end());
    std::filesystem::path resolved = target.is_absolute() ? std::filesystem::path("/") : std::filesystem::path();
    if (target.is_absolute()) remaining.pop_back();  // the root itself
    int links = 0;
    while (!remaining.empty()) {
        const std::filesystem::path part = remaining.back();
        remaining.pop_back();
        if (part.empty() || part == ".") continue;
        const std::filesystem::path candidate = resolved / part;
        struct stat info {};
        if (part == ".." || ::lstat(candidate.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            // What does not exist yet is made where it is named; the write reports a missing folder.
            resolved = candidate;
            continue;
        }
        if (!IsTrustedLink(candidate, info)) {
            result.refusedLink = candidate;
            result.error = MakeFileProblem(FileProblem::kUntrustedLink);
            return result;
        }
        if (++links > kMaxLinks) {
            result.error = {ELOOP, std::generic_category()};
            return result;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(candidate, result.error);
        if (result.error) return result;
        if (next.is_absolute()) resolved = "/";
        const std::filesystem::path relative = next.relative_path();
        const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
        remaining.insert(remaining.end(), parts.rbegin(), parts.rend());
    }
    // A path that leads through no link is given back as it was written.
    result.file = links == 0 ? target : resolved;
    return result;
}

}  // namespace

std::filesystem::path ResolveLinks(const std::filesystem::path& target, std::error_code& error) {
    Resolution resolution = Resolve(target);
    error = resolution.error;
    return error ? std::filesystem::path() : resolution.file;
}

std::filesystem::path FindRefusedLink(const std::filesystem::path& target) {
    return Resolve(target).refusedLink;
}

std::wstring ReplaceFailureText(const std::filesystem::path& target, const std::error_code& error) {
    if (error == MakeFileProblem(FileProblem::kUntrustedLink)) {
        const auto link = FindRefusedLink(target);
        if (!link.empty())
            return L"The symbolic link " + PathToText(link) +
                   L" was not followed: it belongs neither to this program's user nor to its folder's owner";
    }
    return SystemErrorText(error);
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
