#pragma once
// Files that matter are replaced whole: the new content goes to a temporary file beside the target,
// reaches the disk, and is then renamed over the target. A full disk or a crash leaves either the
// old file or the new one, never half of either.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace norvalo {

// One rule for every file the program replaces: a symbolic link is followed and the file it leads
// to is replaced (the link stays a link); an existing target must be a plain file that is not
// read-only (no write permission for the user, or no write bit at all, which even the super-user
// respects here), else it is refused and left as it is.
//
// False when any step fails; the target is then untouched and the temporary file removed. A new
// file gets the permissions `newFileMode`; an existing file keeps its own.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, unsigned newFileMode = 0644);
// The same, with the system's reason for a failure in `error`.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, std::error_code& error,
                        unsigned newFileMode = 0644);

// The file a replacement of `target` writes: links followed, also to a file that does not exist yet.
// `target` itself when it is no link; an error for a loop of links.
std::filesystem::path ResolveLinks(const std::filesystem::path& target, std::error_code& error);

// Whether `target` (links followed) may be replaced: it does not exist yet, or it is a plain file
// that is not read-only. False with the reason (FileProblem or the system's error) otherwise.
bool CheckReplaceable(const std::filesystem::path& target, std::error_code& error);

// Replaces the target whole with a copy of `source` (which may live on another file system).
bool ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                         std::error_code& error, unsigned newFileMode = 0644);

}  // namespace norvalo
