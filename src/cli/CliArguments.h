#pragma once
// Small pieces of command-line parsing the commands share.
#include <charconv>
#include <optional>
#include <string>

namespace norvalo {

// The whole text as a whole number of the unsigned type T; none for anything else ("", "-1", "3x").
template <typename T>
std::optional<T> ParseWholeNumber(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace norvalo
