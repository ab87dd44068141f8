#pragma once
// Files that matter are replaced whole: the new content goes to a temporary file beside the target,
// reaches the disk, and is then renamed over the target. A full disk or a crash leaves either the
// old file or the new one, never half of either.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace norvalo {

// One rule for every file the program replaces: a symbolic link is followed and the file it leads
// to is replaced (the link stays a link), but only a link that belongs to the user running the
// program, to the owner of the folder it sits in or to the super-user; any other link, at the end
// or as a folder on the way, is refused (FileProblem::kUntrustedLink), since another user may have
// planted it in a shared folder to lead the write to a file of the program's user. An existing
// target must be a plain file that is not read-only (no write permission for the user, or no write
// bit at all, which even the super-user respects here), else it is refused and left as it is.
//
// False when any step fails; the target is then untouched and the temporary file removed. A new
// file gets the permissions `newFileMode`; an existing file keeps its own.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, unsigned newFileMode = 0644);
// The same, with the system's reason for a failure in `error`.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, std::error_code& error,
                        unsigned newFileMode = 0644);

// The file a replacement of `target` writes: links followed, also to a file that does not exist yet.
// `target` itself when no link is on the way; an error for a loop of links or an untrusted link.
std::filesystem::path ResolveLinks(const std::filesystem::path& target, std::error_code& error);

// The untrusted link on the way to `target` that a replacement refuses; empty when there is none.
std::filesystem::path FindRefusedLink(const std::filesystem::path& target);

// The English reason a replacement of `target` failed with `error`: the system's text, or for an
// untrusted link a text that names the link.
std::wstring ReplaceFailureText(const std::filesystem::path& target, const std::error_code& error);

// Whether `target` (links followed) may be replaced: it does not exist yet, or it is a plain file
// that is not read-only. False with the reason (FileProblem or the system's error) otherwise.
bool CheckReplaceable(const std::filesystem::path& target, std::error_code& error);

// Replaces the target whole with a copy of `source` (which may live on another file system).
bool ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                         std::error_code& error, unsigned newFileMode = 0644);

}  // namespace norvalo
