/*
 * Locates the running executable, the folder of shipped files and the per-user folders.
 * ProgramFolder returns a test override when one is set, else the executable's folder.
 * ShippedFilesFolder tries that folder, then the installed-tree location relative to it, then a
 * build-time fallback, each judged by whether it has a data folder.
 */
#include "platform/ProgramPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

// The shipped files of an installed program, relative to its executable (set by the build from
// the install folders).
#ifndef NORVALO_SHIPPED_FILES_FROM_PROGRAM
#define NORVALO_SHIPPED_FILES_FROM_PROGRAM "../share/norvalo"
#endif

namespace norvalo {

std::filesystem::path ProgramFile() {
    std::error_code error;
    // An error, such as /proc being unavailable, leaves the path empty, so ProgramFolder is then
    // empty too.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

namespace {
std::filesystem::path& ProgramFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path XdgFolder(const char* variable, const char* homeRelative) {
    // A relative or empty value is ignored and the next fallback used; the temporary folder is
    // last, used when HOME is unset as well.
    if (const char* value = std::getenv(variable); value && *value && std::filesystem::path(value).is_absolute())
        return std::filesystem::path(value) / "norvalo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / homeRelative / "norvalo";
    return std::filesystem::temp_directory_path() / "norvalo";
}
}  // namespace

std::filesystem::path ProgramFolder() {
    if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
    return ProgramFile().parent_path();
}

void OverrideProgramFolder(std::filesystem::path folder) {
    ProgramFolderOverride() = std::move(folder);
}

namespace {
bool HoldsShippedFiles(const std::filesystem::path& folder) {
    std::error_code error;
    // A failing check counts as absent, so a folder that cannot be examined is never chosen.
    return std::filesystem::is_directory(folder / "data", error);
}

std::filesystem::path InstalledShippedFiles(const std::filesystem::path& programFolder) {
    // Normalised so that /usr/bin/../share/norvalo reads as /usr/share/norvalo.
    return (programFolder / NORVALO_SHIPPED_FILES_FROM_PROGRAM).lexically_normal();
}
}  // namespace

bool IsInstalledTree(const std::filesystem::path& programFolder) {
    return !HoldsShippedFiles(programFolder) && HoldsShippedFiles(InstalledShippedFiles(programFolder));
}

std::filesystem::path ShippedFilesFolder() {
    const auto programFolder = ProgramFolder();
    if (HoldsShippedFiles(programFolder)) return programFolder;
    // An installed tree keeps its layout wherever it was installed, moved or unpacked to.
    const auto installed = InstalledShippedFiles(programFolder);
    if (HoldsShippedFiles(installed)) return installed;
#ifdef NORVALO_INSTALL_DATA_DIR
    return NORVALO_INSTALL_DATA_DIR;
#else
    return programFolder;
#endif
}

std::filesystem::path UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    // access checks with the real user id; write and execute permission are both needed to create
    // entries in a folder.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path UserKnownHostsFile() {
    std::filesystem::path home;
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        home = variable;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        home = entry->pw_dir;
    }
    // Empty when neither source gives a home, rather than a relative .ssh path.
    return home.empty() ? home : home / ".ssh" / "known_hosts";
}

std::filesystem::path UserStateFolder() {
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

}  // namespace norvalo
