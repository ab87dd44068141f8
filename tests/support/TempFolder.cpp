/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and removes it,
 * with its contents, on destruction. Write, Append and Read work on files inside it as raw bytes;
 * Read and the free ReadFile return empty when the file cannot be opened.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norvalo::test {

TempFolder::TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "norvalo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::string& name, std::string_view bytes) const {
    const auto path = path_ / name;
    // A name such as "logs/game.txt" gets its "logs" folder made first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void TempFolder::Append(const std::string& name, std::string_view bytes) const {
    // Unlike Write, no parent folders are made; a missing file is created.
    std::ofstream file(path_ / name, std::ios::binary | std::ios::app);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string TempFolder::Read(const std::string& name) const {
    return ReadFile(path_ / name);
}

}  // namespace norvalo::test
