#pragma once
// The texts of the main window's status bar: the log and team play states (pane 4 and 5 and the
// child windows' four info texts) and the command prompts of pane 0.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace norvalo {

// The built-in Finnish text of a window or command id; empty when it has none.
std::wstring BuiltInTextOf(unsigned id);

using InfoTexts = std::array<std::wstring, 4>;

struct StatusTexts {
    std::wstring pane;  // pane 4 (log) or 5 (team play)
    InfoTexts info;     // the child window's info texts for panes 0 to 3
};

StatusTexts ParsingLogStatus(const std::wstring& logPath);
StatusTexts ParsedLogStatus(const std::wstring& logPath, unsigned sessions, unsigned competitions,
                            std::int64_t totalMinutes);
// An empty error text reads "Virhe login parsinnassa".
StatusTexts ErrorLogStatus(const std::wstring& errorText);
// "Parsitaan logia: 42.17%" from the reader's position and the file's size.
std::wstring ParseProgressText(std::uint64_t position, std::uint64_t size);
// The box of a failed run: "%s. %s", or with a line number from 1 up "%s. %s. %s: %u".
std::wstring ParseErrorMessage(const std::wstring& errorText, std::int32_t lineNumber);
// The box of a run that could not open its log (gone, not permitted, a folder): the file and the
// system's reason, "%s. %s: %s: %s".
std::wstring UnopenedLogMessage(const std::wstring& logPath, const std::wstring& systemReason);

StatusTexts TeamPlayRunningStatus(const std::wstring& name, unsigned teams, unsigned games, long long seconds);
StatusTexts TeamPlayStoppedStatus();

// The states that turn a command's prompt into its opposite's.
struct PromptStates {
    bool parseRunning = false;
    bool teamPlayRunning = false;
    bool showGames = true;
    bool hideInvalidGames = false;
    bool hideInvalidCompetitions = false;
    bool showEntries = true;
    std::vector<std::wstring> translationNames;  // in the language menu's order
};
// The prompt of pane 0 for the command under the mouse.
std::wstring CommandPrompt(unsigned id, const PromptStates& states);

}  // namespace norvalo
