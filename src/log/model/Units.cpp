/*
 * Keeps the six short unit texts, whose defaults are the Finnish words and whose current copies
 * are translations that a language change swaps in under a mutex. Each formatter first copies all
 * six texts under the lock and then builds its string from that copy without holding the lock. The
 * weight formatter pads fixed-width fields so that gram parts line up, and its negative form
 * reuses the non-negative layout.
 */
#include "log/model/Units.h"

#include <array>
#include <mutex>

#include "base/Translator.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"

namespace norvalo {

namespace {

// The order must match the enum Unit (Day, Hour, Minute, Second, Kilogram, Gram), since each
// lookup indexes by the enum's value.
constexpr std::array<const wchar_t*, 6> kDefaultTexts = {L"P", L"H", L"min", L"sek", L"kg", L"g"};

struct UnitTexts {
    std::mutex lock;
    std::array<std::wstring, 6> texts{kDefaultTexts[0], kDefaultTexts[1], kDefaultTexts[2],
                                      kDefaultTexts[3], kDefaultTexts[4], kDefaultTexts[5]};
};

// The window thread refreshes the texts on a language change while a results file may be formatting.
UnitTexts& Texts() {
    // A function-local static is made on first use, and C++ makes that start-up thread-safe.
    static UnitTexts texts;
    return texts;
}

// Copies all six texts at once, so one formatted figure never mixes two languages when a refresh
// runs in between.
std::array<std::wstring, 6> Snapshot() {
    auto& units = Texts();
    std::lock_guard guard(units.lock);
    return units.texts;
}

// Returns a reference into the caller's snapshot, which is valid only as long as that array lives.
const std::wstring& Of(const std::array<std::wstring, 6>& texts, Unit unit) {
    return texts[static_cast<size_t>(unit)];
}

}  // namespace

const wchar_t* DefaultUnitText(Unit unit) {
    return kDefaultTexts[static_cast<size_t>(unit)];
}

std::wstring UnitText(Unit unit) {
    auto& units = Texts();
    std::lock_guard guard(units.lock);
    return units.texts[static_cast<size_t>(unit)];
}

void RefreshUnitTexts() {
    std::array<std::wstring, 6> translated;
    // Translation happens before the lock is taken, so the lock is held only for the move.
    for (size_t i = 0; i < translated.size(); ++i) translated[i] = TranslateText(kDefaultTexts[i]);
    auto& units = Texts();
    std::lock_guard guard(units.lock);
    units.texts = std::move(translated);
}

namespace {
std::wstring FormatNonNegativeWeight(std::int64_t grams) {
    const auto texts = Snapshot();
    const std::wstring& kg = Of(texts, Unit::Kilogram);
    const std::wstring& g = Of(texts, Unit::Gram);
    // For example, 2500 g gives 2 kilograms and 500 left, formatted as "  2kg 500g".
    const long long kilograms = grams / 1000;
    const int rest = static_cast<int>(grams % 1000);
    if (kilograms < 1) {
        // Blanks as wide as "%3d" and the kilogram text, so that the gram parts line up.
        const int width = static_cast<int>(kg.size()) + 3;
        // The inner call builds the format, e.g. "%5s %3d%s" for "kg" (width 2+3). Padding the
        // empty string to 5 blanks gives "      500g" for 500 g.
        return FormatWide(FormatWide(L"%%%ds %%3d%%s", width).c_str(), std::wstring{}, rest, g);
    }
    if (rest == 0) return FormatWide(L"%3lld%s", kilograms, kg);
    return FormatWide(L"%3lld%s %3d%s", kilograms, kg, rest, g);
}
}  // namespace

std::wstring FormatWeight(std::int32_t grams) {
    if (grams >= 0) return FormatNonNegativeWeight(grams);
    // A gap to the leader can be negative: the minus sign takes the blank before the first digit,
    // so the figure keeps its width and its kilograms.
    std::wstring text = FormatNonNegativeWeight(-static_cast<std::int64_t>(grams));
    // For -500 g the text "      500g" has a blank before its first digit, giving "     -500g".
    // When the digits fill all columns, as in "1000kg", the sign is inserted and the text grows by
    // one.
    const size_t firstDigit = text.find_first_of(L"0123456789");
    if (firstDigit > 0 && firstDigit != std::wstring::npos && text[firstDigit - 1] == L' ')
        text[firstDigit - 1] = L'-';
    else
        text.insert(firstDigit == std::wstring::npos ? 0 : firstDigit, 1, L'-');
    return text;
}

std::wstring FormatSeconds(std::int64_t seconds) {
    if (seconds < 0) return {};
    const auto texts = Snapshot();
    // For example, 90061 seconds splits into 1 day, 1 hour, 1 minute and 1 second.
    const std::int64_t parts[] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
    const Unit units[] = {Unit::Day, Unit::Hour, Unit::Minute, Unit::Second};
    std::wstring text;
    for (size_t i = 0; i < std::size(parts); ++i) {
        if (parts[i] == 0) continue;
        if (!text.empty()) text += L' ';
        text += FormatWide(L"%lld%s", static_cast<long long>(parts[i]), Of(texts, units[i]));
    }
    // Zero leaves every part out, so the result is "0sek".
    if (text.empty()) text = FormatWide(L"%d%s", 0, Of(texts, Unit::Second));
    return Trim(text);
}

std::wstring FormatMinutes(std::int32_t minutes) {
    const auto texts = Snapshot();
    // Any value below 60, negatives included, is shown in minutes.
    if (minutes < 60) return FormatWide(L"%d%s", static_cast<int>(minutes), Of(texts, Unit::Minute));
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (rest == 0) return FormatWide(L"%d%s", hours, Of(texts, Unit::Hour));
    // For example, 90 gives "1.5H" and 150 gives "2.5H".
    if (rest == 30) return FormatWide(L"%d.5%s", hours, Of(texts, Unit::Hour));
    return FormatWide(L"%d%s %d%s", hours, Of(texts, Unit::Hour), rest, Of(texts, Unit::Minute));
}

std::wstring QuantityUnit(CompetitionType type, UnitTarget target) {
    const wchar_t* unit = nullptr;
    switch (type) {
        case CompetitionType::Quantity:
        case CompetitionType::AllSpeciesQuantity:
        case CompetitionType::OnlySilverBreamQuantity:
        case CompetitionType::OnlyRuffeQuantity:
        case CompetitionType::OnlyPerchQuantity:
        case CompetitionType::OnlyTroutQuantity:
            unit = L"kpl";
            break;
        case CompetitionType::OnlyBurbotQuantity:  // counted too, but results files show burbot counts without a unit
            if (target == UnitTarget::Window) unit = L"kpl";
            break;
        case CompetitionType::MostSpecies:
            unit = L"lajia";
            break;
        default:
            break;
    }
    if (!unit) return {};
    // Windows show the translated word, while results files keep the Finnish one.
    return target == UnitTarget::Window ? TranslateText(unit) : std::wstring(unit);
}

}  // namespace norvalo
