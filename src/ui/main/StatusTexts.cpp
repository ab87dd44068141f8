/*
 * Builds the status bar and prompt texts from Finnish source texts passed through the translator,
 * so each comes out in the selected language. The state functions fill a StatusTexts with the pane
 * text and four info texts, blanking the last three on errors and when team play stops.
 * CommandPrompt picks a toggled command's opposite while its state is on and looks its text up by
 * id, with the built-in text as fallback.
 */
#include "ui/main/StatusTexts.h"

#include <cwchar>

#include "base/BuiltInTexts.h"
#include "base/Translator.h"
#include "log/model/Units.h"
#include "ui/main/CommandIds.h"

namespace norvalo {

// Returns 0 for a command without an opposite; CommandPrompt asks only for the ids listed here.
unsigned cmd::OppositeCommand(unsigned id) {
    switch (id) {
    case kParseLog: return kCancelParse;
    case kShowGames: return 32806;
    case kHideInvalidGames: return 32807;
    case kHideInvalidCompetitions: return 32808;
    case kShowEntries: return 32809;
    case kTeamPlay: return kStopTeamPlay;
    default: return 0;
    }
}

namespace {

std::wstring T(const wchar_t* text) {
    return TranslateText(text);
}

std::wstring Counted(const wchar_t* label, unsigned count) {
    return T(label) + L": " + std::to_wstring(count);
}

}  // namespace

std::wstring BuiltInTextOf(unsigned id) {
    // Linear search; the first row with the id wins.
    for (const BuiltInText& row : BuiltInTexts())
        if (row.id == id) return row.text;
    return {};
}

StatusTexts ParsingLogStatus(const std::wstring& logPath) {
    return {T(L"Parsitaan logia") + L": 0%",
            {T(L"Parsitaan logia") + L": " + logPath, T(L"Pelisessioita") + L":", T(L"Pelejä") + L":",
             T(L"Peliaika") + L":"}};
}

// Minutes are turned into seconds for FormatSeconds: 90 minutes become 5400.
StatusTexts ParsedLogStatus(const std::wstring& logPath, unsigned sessions, unsigned competitions,
                            std::int64_t totalMinutes) {
    const std::wstring parsed = T(L"Selmikko 2 logi parsittu");
    return {parsed,
            {parsed + L": " + logPath, Counted(L"Pelisessioita", sessions), Counted(L"Pelejä", competitions),
             T(L"Peliaika") + L": " + FormatSeconds(totalMinutes * 60)}};
}

StatusTexts ErrorLogStatus(const std::wstring& errorText) {
    // An empty error text falls back to the generic parse error; the other three info texts are
    // cleared.
    const std::wstring text = errorText.empty() ? T(L"Virhe login parsinnassa") : errorText;
    return {text, {text, L"", L"", L""}};
}

std::wstring ParseProgressText(std::uint64_t position, std::uint64_t size) {
    // A zero size gives 0% instead of dividing by zero; position 4217 of 10000 gives 42.17 with
    // two decimals.
    const double percent = size == 0 ? 0.0 : static_cast<double>(position) * 100.0 / static_cast<double>(size);
    wchar_t number[32];
    std::swprintf(number, 32, L"%.2f%%", percent);
    return T(L"Parsitaan logia") + L": " + number;
}

std::wstring UnopenedLogMessage(const std::wstring& logPath, const std::wstring& systemReason) {
    return T(L"Virhe login parsinnassa") + L". " + T(L"Tiedoston avaaminen epäonnistui") + L": " + logPath + L": " +
           systemReason;
}

std::wstring ParseErrorMessage(const std::wstring& errorText, std::int32_t lineNumber) {
    std::wstring message = T(L"Virhe login parsinnassa") + L". " + TranslateText(errorText);
    // Line numbers below 1 mean no line is known and add nothing.
    if (lineNumber >= 1) message += L". " + T(L"Rivi") + L": " + std::to_wstring(lineNumber);
    return message;
}

StatusTexts TeamPlayRunningStatus(const std::wstring& name, unsigned teams, unsigned games, long long seconds) {
    const std::wstring first = T(L"Tiimipeli käynnissä") + L": " + name;
    return {first,
            {first, Counted(L"Tiimejä", teams), Counted(L"Pelejä", games),
             T(L"Peliaika") + L": " + FormatSeconds(seconds)}};
}

StatusTexts TeamPlayStoppedStatus() {
    const std::wstring first = T(L"Ei tiimipeliä käynnissä");
    return {first, {first, L"", L"", L""}};
}

std::wstring CommandPrompt(unsigned id, const PromptStates& states) {
    if (id >= cmd::kLanguageFirst && id <= cmd::kLanguageLast) {
        const size_t index = id - cmd::kLanguageFirst;
        // An id in the language range but past the known names gives an empty name rather than
        // reading out of range.
        const std::wstring name = index < states.translationNames.size() ? states.translationNames[index] : L"";
        return T(L"Aseta käyttöliittymäkieleksi") + L": " + name;
    }
    bool on = false;
    switch (id) {
    case cmd::kParseLog: on = states.parseRunning; break;
    case cmd::kShowGames: on = states.showGames; break;
    case cmd::kHideInvalidGames: on = states.hideInvalidGames; break;
    case cmd::kHideInvalidCompetitions: on = states.hideInvalidCompetitions; break;
    case cmd::kShowEntries: on = states.showEntries; break;
    case cmd::kTeamPlay: on = states.teamPlayRunning; break;
    default: break;
    }
    // While a state is on, the prompt describes the opposite command, e.g. a running parse shows
    // kCancelParse's text.
    const unsigned shown = on ? cmd::OppositeCommand(id) : id;
    std::wstring text = TranslateId(shown, BuiltInTextOf(shown));
    // Only the text before the first carriage return is shown in the pane.
    if (const size_t cut = text.find(L'\r'); cut != std::wstring::npos) text.resize(cut);
    return text;
}

}  // namespace norvalo
