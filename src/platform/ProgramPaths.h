#pragma once
// Where the program and its per-user files live on this system.
#include <filesystem>

namespace norvalo {

// The running executable (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ProgramFile();

// True when a file can be created in the folder (a portable install keeps its files beside the program).
bool IsWritableFolder(const std::filesystem::path& folder);

// $XDG_STATE_HOME/norvalo, by default ~/.local/state/norvalo. Not created here.
std::filesystem::path UserStateFolder();

}  // namespace norvalo
