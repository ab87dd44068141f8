/*
 * Converts paths between their stored form in the settings file and full paths, using lexical
 * operations only, so nothing on disk is checked.
 */
#include "teamplay/StoredPath.h"

#include <algorithm>
#include <filesystem>

#include "platform/PathText.h"
#include "platform/ProgramPaths.h"

namespace norvalo {

namespace fs = std::filesystem;

std::wstring ResolveStoredPath(std::wstring stored) {
    if (stored.empty()) return {};
    if (PathFromText(stored).is_absolute()) return stored;
    std::replace(stored.begin(), stored.end(), L'\\', L'/');
    // Example: "./data\x.css" becomes "./data/x.css" and resolves to the shipped folder's
    // data/x.css.
    return PathToText((ShippedFilesFolder() / PathFromText(stored)).lexically_normal());
}

std::wstring StoredPath(const std::wstring& full) {
    if (full.empty() || full.find(L'\\') != std::wstring::npos) return full;
    const fs::path path = PathFromText(full).lexically_normal();
    if (!path.is_absolute()) return full;
    const fs::path relative = path.lexically_relative(ShippedFilesFolder().lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return full;
    const std::wstring text = PathToText(relative);
    // For the folder itself lexically_relative yields ".", which is kept as is; any other path
    // gets the "./" prefix, as in "./data/x.css".
    return text.front() == L'.' ? text : L"./" + text;
}

}  // namespace norvalo
