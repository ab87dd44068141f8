#include "platform/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace norvalo {

std::filesystem::path ProgramFile() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path UserStateFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state && std::filesystem::path(state).is_absolute())
        return std::filesystem::path(state) / "norvalo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "norvalo";
    return std::filesystem::temp_directory_path() / "norvalo";
}

}  // namespace norvalo
