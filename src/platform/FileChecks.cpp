/*
 * Turns a file's stat mode into an error code, using the program's own category for kinds the
 * system has no errno for, and compares files by device and inode. CheckRegularFile and
 * IdentifyFile both stat the path, so symbolic links are followed.
 */
#include "platform/FileChecks.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace norvalo {

namespace {

class CFileProblemCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        // A value outside FileProblem falls out of the switch to the generic text below.
        switch (static_cast<FileProblem>(value)) {
        case FileProblem::kNotRegular: return "Not a regular file";
        case FileProblem::kNamedPipe: return "Is a named pipe, not a regular file";
        case FileProblem::kDevice: return "Is a device, not a regular file";
        case FileProblem::kSocket: return "Is a socket, not a regular file";
        case FileProblem::kReadOnly: return "The file is read-only";
        case FileProblem::kPrivate: return "Not readable by every user, so not shown to others";
        case FileProblem::kUntrustedLink:
            return "A symbolic link was not followed: it belongs neither to this program's user nor to its "
                   "folder's owner";
        }
        return "Unknown file problem";
    }
};

}  // namespace

const std::error_category& FileProblemCategory() {
    static const CFileProblemCategory category;
    return category;
}

// std::error_code equality compares both value and category, so callers can test for one problem
// with ==.
std::error_code MakeFileProblem(FileProblem problem) { return {static_cast<int>(problem), FileProblemCategory()}; }

std::error_code CheckRegularFileMode(mode_t mode) {
    if (S_ISREG(mode)) return {};
    // A folder gets the system's own EISDIR, so its message is the ordinary system text.
    if (S_ISDIR(mode)) return {EISDIR, std::generic_category()};
    if (S_ISFIFO(mode)) return MakeFileProblem(FileProblem::kNamedPipe);
    if (S_ISCHR(mode) || S_ISBLK(mode)) return MakeFileProblem(FileProblem::kDevice);
    if (S_ISSOCK(mode)) return MakeFileProblem(FileProblem::kSocket);
    return MakeFileProblem(FileProblem::kNotRegular);
}

bool CheckRegularFile(const std::filesystem::path& path, std::error_code& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = {errno, std::generic_category()};
        return false;
    }
    error = CheckRegularFileMode(info.st_mode);
    return !error;
}

std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool IsSameFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    const auto a = IdentifyFile(first);
    // A missing first file is never the same, even when the second is missing too, because the
    // empty optional is checked before comparing.
    return a && a == IdentifyFile(second);
}

}  // namespace norvalo
