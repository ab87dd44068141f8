#pragma once
// What the competition window and the information box show of a competition: the texts of the
// results and species rows, how each row is drawn, the equal column widths and the eight
// information values.
#include <array>
#include <string>

namespace norvalo {

class CCompetition;
class CLogResult;
class CLogResultItem;

enum class RowColour { WindowText, Grey, Blue };

struct RowStyle {
    int picture = 0;  // resource number of the row's picture
    RowColour colour = RowColour::WindowText;
    bool bold = false;
};

// Results row: "%2d. %s [%s]" (name alone when disqualified), the score ("%2d %s" with the count's
// unit, or the weight), and the biggest-fish note on the row of the biggest fish's catcher.
std::array<std::wstring, 3> ResultRowTexts(const CCompetition& competition, const CLogResult& result);
// Disqualified rows are grey in the normal font (also the local player's); the local player's other
// rows blue in bold; everyone else in bold window text.
RowStyle ResultRowStyle(const CLogResult& result);

// Species row: title, "%3d%s" count with "kpl", total weight and biggest fish.
std::array<std::wstring, 4> SpeciesRowTexts(const CLogResultItem& item);
RowStyle SpeciesRowStyle();

// Every column gets the same width: (client width - scroll bar width - 2) / columns.
int EqualColumnWidth(int clientWidth, int scrollBarWidth, int columnCount);

// The information box's rows: label ids, labels as created, and values.
inline constexpr int kInfoRowCount = 8;
struct InfoRow {
    unsigned labelId;
    unsigned valueId;
    const wchar_t* label;  // as created, before the texts of the ids are applied
};
const std::array<InfoRow, kInfoRowCount>& InfoRows();
// The values for a competition (all empty for none). Practice and single games log no difficulty:
// their row shows "-".
std::array<std::wstring, kInfoRowCount> InfoValues(const CCompetition* competition);
// The picture at the right end of the first row: 477 + game type.
int GameTypePicture(const CCompetition& competition);

}  // namespace norvalo
