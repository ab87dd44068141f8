#pragma once
// Golden copies of the files the program writes, kept in the source tree and compared byte for
// byte. With NORVALO_UPDATE_GOLDEN=1 in the environment a test rewrites its golden copy instead
// (then review the difference before committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo::test {

// The line and text of the first difference, for a readable failure.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const size_t line = static_cast<size_t>(std::count(expected.begin(), expected.begin() + at, '\n')) + 1;
    const size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    return "first difference on line " + std::to_string(line) + "\n expected: " +
           expected.substr(from, expected.find('\n', from) - from) +
           "\n actual:   " + actual.substr(from, actual.find('\n', from) - from);
}

inline void ExpectMatchesGolden(const std::filesystem::path& relativePath, const std::string& actual) {
    const std::filesystem::path path = SourceTreePath(relativePath);
    if (const char* update = std::getenv("NORVALO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
        return;
    }
    const std::string expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << "no golden copy at " << path;
    EXPECT_TRUE(expected == actual) << relativePath << ": " << FirstDifference(expected, actual);
}

}  // namespace norvalo::test
