/*
 * Finds the game's data files among Wine and Proton prefixes. FromEnvironment takes WINEPREFIX and
 * HOME. GameDataFolders builds the ordered prefix list, visiting each Steam root once by its
 * canonical path, and maps every existing prefix to its data folder. FindGameFile tries those
 * folders in turn and returns the first whose file opens for reading and writing. Filesystem
 * failures never throw here: they just leave out the path concerned.
 */
#include "app/GameFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <system_error>

namespace norvalo {

namespace fs = std::filesystem;

namespace {

// A relative path, appended to each prefix to reach the game's data folder on drive C.
const fs::path kDataFolderInPrefix = fs::path("drive_c") / "ProgramData" / "Tervakko" / "Selmikko2" / "static";

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The Proton prefixes of one Steam root, by app id (numbers in numeric order).
std::vector<fs::path> ProtonPrefixes(const fs::path& steamRoot) {
    // Folder names stay paired with their prefixes so that sorting by name keeps each prefix with
    // its app id.
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code error;
    // A missing compatdata folder sets the error in the constructor and the loop never runs; any
    // later iteration error stops it, keeping what was found so far.
    for (fs::directory_iterator it(steamRoot / "steamapps" / "compatdata", error), end; !error && it != end;
         it.increment(error)) {
        const fs::path prefix = it->path() / "pfx";
        if (IsFolder(prefix)) found.emplace_back(it->path().filename().string(), prefix);
    }
    // Shorter names first, then lexical order, which for all-digit names is numeric order: "730"
    // sorts before "1091500", although plain string order would put "1091500" first.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    std::vector<fs::path> prefixes;
    for (auto& entry : found) prefixes.push_back(std::move(entry.second));
    return prefixes;
}

bool CanOpenForReadAndWrite(const fs::path& path) {
    // O_CLOEXEC keeps the descriptor out of any program started while it is open. The file is
    // closed at once, so the result tells only what was permitted at that moment.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

GameSearchPlaces GameSearchPlaces::FromEnvironment() {
    GameSearchPlaces places;
    // A variable that is set but empty counts as unset.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix) places.winePrefix = prefix;
    if (const char* home = std::getenv("HOME"); home && *home) places.home = home;
    return places;
}

std::vector<fs::path> GameDataFolders(const GameSearchPlaces& places) {
    std::vector<fs::path> prefixes;
    if (!places.winePrefix.empty()) prefixes.push_back(places.winePrefix);
    if (!places.home.empty()) {
        prefixes.push_back(places.home / ".wine");
        std::set<fs::path> seenRoots;
        for (const fs::path& root : {places.home / ".steam" / "steam", places.home / ".steam" / "root",
                                     places.home / ".local" / "share" / "Steam",
                                     places.home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" /
                                         "Steam"}) {
            std::error_code error;
            // canonical fails for a root that does not exist, which skips it. A root resolving to
            // one already seen is skipped too, so links to the same Steam install add its prefixes
            // only once.
            const fs::path canonical = fs::canonical(root, error);
            if (error || !seenRoots.insert(canonical).second) continue;
            for (fs::path& prefix : ProtonPrefixes(root)) prefixes.push_back(std::move(prefix));
        }
    }
    std::vector<fs::path> folders;
    for (const fs::path& prefix : prefixes)
        if (IsFolder(prefix)) folders.push_back(prefix / kDataFolderInPrefix);
    return folders;
}

std::optional<fs::path> FindGameFile(const std::wstring& name, const GameSearchPlaces& places) {
    for (const fs::path& folder : GameDataFolders(places)) {
        const fs::path candidate = folder / fs::path(name);
        // A file that is present but cannot be opened for writing does not stop the search; the
        // next folder is tried.
        if (CanOpenForReadAndWrite(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> FindGameFile(const std::wstring& name) {
    // The environment is read again on every call.
    return FindGameFile(name, GameSearchPlaces::FromEnvironment());
}

}  // namespace norvalo
