#pragma once
// The application log as tests read it.
#include <filesystem>
#include <string>
#include <vector>

#include "base/AppLog.h"
#include "platform/CodePage.h"
#include "support/TempFolder.h"

namespace norvalo::test {

// Points the process-wide application log at a file of its own for the life of the object.
class AppLogCapture {
public:
    AppLogCapture() : path_(folder_.Path() / "norvalo.log") { CAppLog::GetInstance().OpenAt(path_); }
    ~AppLogCapture() { CAppLog::GetInstance().Close(); }
    AppLogCapture(const AppLogCapture&) = delete;
    AppLogCapture& operator=(const AppLogCapture&) = delete;

    // Everything written so far, as stored (the English entries are ASCII).
    std::string Text() const { return ReadFile(path_); }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

    // The entries without their time stamps, in the order written.
    std::vector<std::wstring> Entries() const {
        const std::wstring text = DecodeWindows1252(Text());
        std::vector<std::wstring> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            std::wstring line = text.substr(start, end - start);
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            if (line.starts_with(L"[")) {
                const size_t close = line.find(L"] ");
                if (close != std::wstring::npos) line.erase(0, close + 2);
            }
            if (!line.empty()) out.push_back(line);
            start = end + 1;
        }
        return out;
    }
    // Only the parser's diagnostic lines ("SK2 LOG ...", with their "ERROR: " prefix if any).
    std::vector<std::wstring> ParserLines() const {
        std::vector<std::wstring> out;
        for (auto& line : Entries())
            if (line.find(L"SK2 LOG") != std::wstring::npos) out.push_back(line);
        return out;
    }

private:
    TempFolder folder_;
    std::filesystem::path path_;
};

}  // namespace norvalo::test
