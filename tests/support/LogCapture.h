#pragma once
// Points the application log at a file of the test's own and reads back what was written.
#include <filesystem>
#include <string>

#include "app/AppLog.h"
#include "support/TempFolder.h"

namespace norvalo::test {

class LogCapture {
public:
    LogCapture() { CAppLog::GetInstance().OpenAt(folder_.Path() / "Norvalo.log"); }
    ~LogCapture() { CAppLog::GetInstance().Close(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written so far (the log's code page is ASCII for the English entries we look for).
    std::string Text() const { return folder_.Read("Norvalo.log"); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    TempFolder folder_;
};

// A file of the source tree, such as the shipped "data/Norvalo.settings".
inline std::filesystem::path SourceTreePath(const std::filesystem::path& relative) {
    return std::filesystem::path(NORVALO_SOURCE_DIR) / relative;
}

}  // namespace norvalo::test
