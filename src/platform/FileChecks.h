#pragma once
// What the program asks of the files it reads and replaces: plain files only (a named pipe would
// block a read forever, a device would swallow a results file), a replaced file that the user has
// not made read-only, and no output that is one of the program's own inputs.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace norvalo {

// Problems with a file's kind or permissions that the system has no error number for.
enum class FileProblem {
    kNotRegular = 1,  // neither a plain file nor a folder nor one of the kinds below
    kNamedPipe,
    kDevice,
    kSocket,
    kReadOnly,
    kPrivate,        // not readable by every user, so not for showing to others
    kUntrustedLink,  // a symbolic link another user may have planted
};
const std::error_category& FileProblemCategory();
std::error_code MakeFileProblem(FileProblem problem);

// None for a plain file; "Is a directory" (EISDIR) for a folder; the kind for anything else.
std::error_code CheckRegularFileMode(mode_t mode);

// The same for the file at `path` (links followed). A file that does not exist is an error too.
bool CheckRegularFile(const std::filesystem::path& path, std::error_code& error);

// The file itself, whatever name it goes by: its device and inode (links followed).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path);

// True when both names lead to one existing file (the same path, a link, a hard link).
bool IsSameFile(const std::filesystem::path& first, const std::filesystem::path& second);

}  // namespace norvalo
