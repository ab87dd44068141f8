#pragma once
// How the settings file stores the paths of the program's own files.
#include <string>

namespace norvalo {

// A relative path in the file is relative to the folder of the program's shipped files (the program's
// own folder in a portable install, share/norvalo of an installed tree), where the template's
// "./data/..." style sheets are; files written on Windows separate its folders with backslashes.
std::wstring ResolveStoredPath(std::wstring stored);

// A file inside the shipped files' folder is stored relative to it ("./data/x.css"), so that the
// folder can move with the program. A file anywhere else (the user's home) stays where it is when the
// program moves, so it is stored in full. A path whose names hold a backslash stays full as well:
// read back as a relative path, its backslashes would become folder separators.
std::wstring StoredPath(const std::wstring& full);

}  // namespace norvalo
