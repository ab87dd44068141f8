#pragma once
// Where the game keeps "playlog.txt" and "chatlog.txt". The game is a Windows program that runs
// under Wine or Proton; its data folder is "ProgramData/Tervakko/Selmikko2/static" on drive C of
// its prefix. Prefixes are looked at in this order, the first that holds the file wins:
//   1. $WINEPREFIX,
//   2. ~/.wine,
//   3. the Proton prefixes of Steam ("steamapps/compatdata/<app id>/pfx", app ids in ascending
//      order) under the Steam roots ~/.steam/steam, ~/.steam/root, ~/.local/share/Steam and the
//      Flatpak's ~/.var/app/com.valvesoftware.Steam/.local/share/Steam; a root reached twice
//      (the first two are usually links to the third) is looked at once.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvalo {

struct GameSearchPlaces {
    std::filesystem::path winePrefix;  // $WINEPREFIX, empty when unset
    std::filesystem::path home;        // $HOME, empty when unset
    // The places of the running process.
    static GameSearchPlaces FromEnvironment();
};

// The game's data folders, in the order they are looked at (existing prefixes only).
std::vector<std::filesystem::path> GameDataFolders(const GameSearchPlaces& places);

// The first data folder whose file `name` can be opened for reading and writing (nothing is
// created or read); none when no folder has it.
std::optional<std::filesystem::path> FindGameFile(const std::wstring& name, const GameSearchPlaces& places);
std::optional<std::filesystem::path> FindGameFile(const std::wstring& name);

}  // namespace norvalo
