#pragma once
// File names between the program's wide text and the system's paths. A path on this system is a
// string of bytes; the program's own texts (settings values, messages, the log) are wide text.
// Every conversion between the two goes through here and uses UTF-8, whatever the process locale:
// the standard library's own wide conversions follow the C locale and refuse "ä".
#include <filesystem>
#include <string>
#include <string_view>

namespace norvalo {

// The path whose bytes are the text in UTF-8.
std::filesystem::path PathFromText(std::wstring_view text);

// The path's bytes read as UTF-8; bytes that are not UTF-8 show as U+FFFD.
std::wstring PathToText(const std::filesystem::path& path);

}  // namespace norvalo
