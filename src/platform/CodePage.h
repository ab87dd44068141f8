#pragma once
// Windows-1252, the 8-bit code page of the game's log and of our own application log.
#include <string>
#include <string_view>

namespace norvalo {

// Every byte decodes to one character; the five bytes the code page leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 controls of the same value, as Windows does.
std::wstring DecodeWindows1252(std::string_view bytes);
void DecodeWindows1252(std::string_view bytes, std::wstring& out);
// Decodes `bytes` onto the end of `out`.
void AppendWindows1252(std::string_view bytes, std::wstring& out);

// Characters the code page cannot represent become '?', its replacement character.
std::string EncodeWindows1252(std::wstring_view text);

// UTF-8 at the edges that speak it (JSON, XML, the terminal).
std::string ToUtf8(std::wstring_view text);
// Appends one code point as UTF-8; a surrogate or a value past Unicode becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::wstring FromUtf8(std::string_view bytes);

}  // namespace norvalo
