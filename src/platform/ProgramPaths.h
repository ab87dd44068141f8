#pragma once
// Where the program and its per-user files live on this system.
#include <filesystem>

namespace norvalo {

// The running executable (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ProgramFile();

// True when a file can be created in the folder (a portable install keeps its files beside the program).
bool IsWritableFolder(const std::filesystem::path& folder);

// The folder of the running executable. Tests put a folder of their own in its place.
std::filesystem::path ProgramFolder();
void OverrideProgramFolder(std::filesystem::path folder);

// Where the files that ship with the program are (the settings template "Norvalo.settings",
// "data/", "i18n/"): the program folder when they sit beside the executable (a portable install
// or the build folder), otherwise share/norvalo of the tree the executable is installed in
// (../share/norvalo from bin/), whatever its prefix and wherever the tree was moved. The prefix
// the build was made for is the last fallback.
std::filesystem::path ShippedFilesFolder();

// True when the folder is the bin/ of an installed tree (its shipped files in ../share/norvalo, none
// beside it): such a program writes nothing beside itself, even when it could (run as root).
bool IsInstalledTree(const std::filesystem::path& programFolder);

// $XDG_CONFIG_HOME/norvalo, by default ~/.config/norvalo. Not created here.
std::filesystem::path UserConfigFolder();

// The user's OpenSSH known hosts file, ~/.ssh/known_hosts ($HOME first, then the password
// database); empty when no home folder can be told. Not created here.
std::filesystem::path UserKnownHostsFile();

// $XDG_STATE_HOME/norvalo, by default ~/.local/state/norvalo. Not created here.
std::filesystem::path UserStateFolder();

}  // namespace norvalo
