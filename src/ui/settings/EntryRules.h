#pragma once
// How the settings pages read a number typed into a field when the user leaves it: the text is read
// as an unsigned number (leading blanks, then digits; what follows the digits is ignored), and each
// field corrects what it got in its own way.
#include <optional>
#include <string>

namespace norvalo {

// The number at the start of the text, or nothing.
std::optional<unsigned> ReadUnsignedEntry(const std::wstring& text);

// Players in a team: 2 or more becomes min(number, 31), anything else 2.
unsigned PlayersPerTeamEntry(const std::wstring& text);
// Screenshot delay in seconds: min(number, 10), no number 0.
unsigned ScreenShotDelayEntry(const std::wstring& text);
// FTP port: 1 or more becomes min(number, 65535), anything else 1.
unsigned PortEntry(const std::wstring& text);
// Live page port: min(number, 65535), 0 meaning any free port; no number the usual port 8479.
unsigned LivePortEntry(const std::wstring& text);
// Connection time-out in seconds: no number 5, 0 becomes 1, else min(number, 20).
unsigned TimeoutEntry(const std::wstring& text);
// Screenshot width or height: capped at 2048, below 10 (or no number) 10.
unsigned ImageSizeEntry(const std::wstring& text);

}  // namespace norvalo
