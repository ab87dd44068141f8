/*
 * Turns a competition and its results into the texts, picture numbers and colours of the window's
 * result, species and info rows, with fixed words and record names passed through TranslateText.
 */
#include "log/view/CompetitionRows.h"

#include <cwchar>

#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"

namespace norvalo {

namespace {

std::wstring Printf(const wchar_t* format, auto... args) {
    wchar_t text[512];
    // swprintf returns a negative length when the text does not fit in 511 characters, so an
    // overlong row comes back empty rather than cut.
    const int length = std::swprintf(text, 512, format, args...);
    return length < 0 ? std::wstring() : std::wstring(text, static_cast<size_t>(length));
}

std::wstring Translated(const wchar_t* text) {
    // DisplayName may give null; that becomes an empty cell.
    return text ? TranslateText(text) : std::wstring();
}

}  // namespace

std::array<std::wstring, 3> ResultRowTexts(const CCompetition& competition, const CLogResult& result) {
    std::array<std::wstring, 3> texts;
    const std::wstring name = result.player ? result.player->name : std::wstring();
    const std::wstring& clanTag = result.ClanTag();
    // A disqualified row shows no place, and "Hylätty" stands where the weight would be.
    if (result.disqualified) {
        texts[0] = clanTag.empty() ? name : Printf(L"%ls [%ls]", name.c_str(), clanTag.c_str());
        texts[1] = TranslateText(L"Hylätty");
    } else {
        // %2d pads the place, so place 7 gives " 7. Name" and lines up with two-digit places.
        texts[0] = clanTag.empty() ? Printf(L"%2d. %ls", result.place, name.c_str())
                                   : Printf(L"%2d. %ls [%ls]", result.place, name.c_str(), clanTag.c_str());
        // An empty unit means the result is a weight; otherwise the number is a count followed by
        // its unit, e.g. 5 gives " 5 " and the unit.
        const std::wstring unit = QuantityUnit(competition.competitionType, UnitTarget::Window);
        texts[1] = unit.empty() ? FormatWeight(result.weight) : Printf(L"%2d %ls", result.weight, unit.c_str());
    }
    // The third column is filled only on the row of the competition's biggest-fish holder, and
    // only when that result has a biggest item.
    if (competition.biggestFishResult == &result && result.items.biggestItem) {
        const CLogResultItem& item = *result.items.biggestItem;
        const std::wstring species = item.fish ? TranslateText(item.fish->title) : std::wstring();
        texts[2] = L"(" + TranslateText(L"suurin kala") + L": " + species + L" " + FormatWeight(item.biggest) + L")";
    }
    return texts;
}

RowStyle ResultRowStyle(const CLogResult& result) {
    if (result.disqualified) return {459, RowColour::Grey, false};
    // Places 1, 2 and 3 each get their own picture; every other place shares 453.
    const int picture = result.place == 1 ? 455 : result.place == 2 ? 456 : result.place == 3 ? 454 : 453;
    return {picture, result.isLocal ? RowColour::Blue : RowColour::WindowText, true};
}

std::array<std::wstring, 4> SpeciesRowTexts(const CLogResultItem& item) {
    return {item.fish ? TranslateText(item.fish->title) : std::wstring(),
            Printf(L"%3d%ls", item.count, TranslateText(L"kpl").c_str()), FormatWeight(item.totalWeight),
            FormatWeight(item.biggest)};
}

RowStyle SpeciesRowStyle() {
    return {450, RowColour::WindowText, false};
}

int EqualColumnWidth(int clientWidth, int scrollBarWidth, int columnCount) {
    if (columnCount <= 0) return 0;
    // Two pixels are kept aside besides the scroll bar. Example: width 400, scroll bar 16, 3
    // columns gives (400 - 16 - 2) / 3 = 127; a negative result becomes 0, and a zero column count
    // returns before dividing.
    const int width = (clientWidth - scrollBarWidth - 2) / columnCount;
    return width > 0 ? width : 0;
}

const std::array<InfoRow, kInfoRowCount>& InfoRows() {
    static const std::array<InfoRow, kInfoRowCount> rows{{
        {1011, 1012, L"Pelin tyyppi:"},
        {1013, 1014, L"Järvi:"},
        {1015, 1016, L"Kesto:"},
        {1017, 1018, L"Kisan tyyppi:"},
        {1019, 1020, L"Vuorokauden aika:"},
        {1021, 1022, L"Vuodenaika:"},
        {1023, 1024, L"Vaikeustaso:"},
        {1025, 1026, L"Jää:"},
    }};
    return rows;
}

std::array<std::wstring, kInfoRowCount> InfoValues(const CCompetition* competition) {
    // No competition selected gives every info value empty.
    if (!competition) return {};
    const CCompetition& c = *competition;
    const wchar_t* difficulty = DisplayName(c.difficulty);
    // An unknown difficulty shows "-", unlike the other fields, which stay empty.
    return {Translated(DisplayName(c.gameType)),
            c.lake ? TranslateText(c.lake->name) : std::wstring(),
            FormatMinutes(c.minutes),
            Translated(DisplayName(c.competitionType)),
            Translated(DisplayName(c.timeOfDay)),
            Translated(DisplayName(c.season)),
            difficulty ? TranslateText(difficulty) : std::wstring(L"-"),
            Translated(DisplayName(c.iceType))};
}

int GameTypePicture(const CCompetition& competition) {
    // The picture follows the game type's enum value: a type with value 2 gives 479.
    return 477 + static_cast<int>(competition.gameType);
}

}  // namespace norvalo
