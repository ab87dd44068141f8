#pragma once
// Files that matter are replaced whole: the new content goes to a temporary file beside the target,
// reaches the disk, and is then renamed over the target. A full disk or a crash leaves either the
// old file or the new one, never half of either.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace norvalo {

// False when any step fails; the target is then untouched and the temporary file removed. A new
// file gets the permissions `newFileMode`; an existing file keeps its own.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, unsigned newFileMode = 0644);
// The same, with the system's reason for a failure in `error`.
bool ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes, std::error_code& error,
                        unsigned newFileMode = 0644);

// Replaces the target whole with a copy of `source` (which may live on another file system).
bool ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                         std::error_code& error, unsigned newFileMode = 0644);

}  // namespace norvalo
