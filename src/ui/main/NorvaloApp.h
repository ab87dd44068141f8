#pragma once
// The desktop program's start-up and shut-down.
#include <filesystem>
#include <string>

namespace norvalo {

// The language at start-up: the settings' language; when the settings name none and the user's
// interface language is not Finnish, English ("en_US").
std::wstring StartingLanguage(bool languageFound, const std::wstring& language, bool userLanguageIsFinnish);

// Brings the program up, runs its event loop and takes it down again; the process's exit code.
// "--settings FILE" uses that settings file instead of the program's own; "--help" and "--version"
// print and end at once, without a display.
int RunNorvalo(int argc, char** argv);

}  // namespace norvalo
