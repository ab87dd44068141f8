#pragma once
// A results file of a team play: the HTML page or the OpenDocument spreadsheet. A writer only
// reads the standings; the caller makes one for a single file and drops it afterwards.
#include <filesystem>
#include <memory>
#include <string>

namespace norvalo {

class CTeamPlay;
class CTeamPlaySettings;

class ITeamPlayWriter {
public:
    virtual ~ITeamPlayWriter() = default;
    // Writes the standings into the file at `path`, replaced whole (see ReplaceFileContent): a
    // failure leaves the previous file as it was. True when the whole file was written.
    virtual bool WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                              const CTeamPlaySettings& settings) = 0;
    // Why the last WriteResults failed, in English for the application log; empty after a success.
    const std::wstring& ErrorText() const { return errorText_; }

protected:
    void SetErrorText(std::wstring text) { errorText_ = std::move(text); }

private:
    std::wstring errorText_;
};

// The writer of a results file type (CTeamPlaySettings::kHtml or kOds).
std::unique_ptr<ITeamPlayWriter> CreateTeamPlayWriter(unsigned fileType);

}  // namespace norvalo
