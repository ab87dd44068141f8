#pragma once
// printf-style formatting of wide text, written the way the program's messages are written:
// "%s" takes a wide string. (The C library's wide printf reads "%s" as a narrow string, so the
// format is rewritten to "%ls" and std::wstring arguments are passed as pointers.)
#include <cstdio>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

namespace norvalo {

namespace detail {
std::wstring WidenPercentS(const wchar_t* format);

template <typename T>
decltype(auto) PrintfArgument(const T& value) {
    if constexpr (std::is_same_v<T, std::wstring>)
        return value.c_str();
    else
        return value;
}
}  // namespace detail

// The whole expansion, however long.
template <typename... Args>
std::wstring FormatWide(const wchar_t* format, const Args&... args) {
    const std::wstring wideFormat = detail::WidenPercentS(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const int written = std::swprintf(buffer.data(), buffer.size(), wideFormat.c_str(), detail::PrintfArgument(args)...);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) return std::wstring(buffer.data(), written);
        if (buffer.size() >= (size_t{1} << 24)) return std::wstring(buffer.data(), buffer.size() - 1);
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace norvalo
