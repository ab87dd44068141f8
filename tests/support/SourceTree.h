#pragma once
#include <filesystem>

namespace norvalo::test {

// A file of the source tree, such as the shipped "data/Norvalo.settings".
inline std::filesystem::path SourceTreePath(const std::filesystem::path& relative) {
    return std::filesystem::path(NORVALO_SOURCE_DIR) / relative;
}

}  // namespace norvalo::test
