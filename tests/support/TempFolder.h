#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <string>
#include <string_view>

namespace norvalo::test {

// The file's bytes, exactly as stored (empty when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes bytes exactly as given (the game's log is Windows-1252, so no text conversion here).
    std::filesystem::path Write(const std::string& name, std::string_view bytes) const;
    void Append(const std::string& name, std::string_view bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace norvalo::test
