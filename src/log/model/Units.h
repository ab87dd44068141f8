#pragma once
// Weights and durations as every window and results file shows them. The short unit texts follow
// the user-interface language; the fixed-width fields keep the gram parts aligned in lists.
#include <cstdint>
#include <string>

#include "log/model/Enumerations.h"

namespace norvalo {

enum class Unit { Day, Hour, Minute, Second, Kilogram, Gram };

// The Finnish text of the unit ("P", "H", "min", "sek", "kg", "g"), which is also its translation key.
const wchar_t* DefaultUnitText(Unit unit);
// The unit's text in the current language.
std::wstring UnitText(Unit unit);
// Takes every unit text again through the process's translator; called whenever the language is
// loaded or changed.
void RefreshUnitTexts();

// "  2kg 500g"; below a kilogram the kilogram part is blanks of the same width ("      500g"), a
// whole number of kilograms has no gram part ("  2kg"). A negative value puts its minus sign in
// place of the blank before the first digit (" -2kg 500g", "     -500g").
std::wstring FormatWeight(std::int32_t grams);
// "1P 1H 1min 1sek" with the zero parts left out; "0sek" for zero, empty for a negative value.
std::wstring FormatSeconds(std::int64_t seconds);
// A competition's length: "59min", "2H", "1.5H" (not "1H 30min"), "1H 35min".
std::wstring FormatMinutes(std::int32_t minutes);

// Where a count's unit is shown: results files keep the Finnish words, windows translate them.
enum class UnitTarget { ResultsFile, Window };
// "kpl" (pieces) for the counting competitions, "lajia" (species) for the most species, else empty.
std::wstring QuantityUnit(CompetitionType type, UnitTarget target);

}  // namespace norvalo
