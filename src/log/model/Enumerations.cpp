/*
 * Turns the log's text tokens into enumeration values, and the values into Finnish display names.
 * Each parser normalises the token, trimmed and upper-cased into a per-thread buffer. It then
 * scans a table of text/value pairs and throws CLogException with its kind's Finnish message when
 * nothing matches. Display names come from arrays indexed by the enum's integer value, so each
 * array must list its names in enum order. A value past the end of its array, such as the Unknown
 * members, yields nullptr.
 */
#include "log/model/Enumerations.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "log/model/LogException.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
template <typename Enum>
struct Token {
    std::wstring_view text;
    Enum value;
};

template <typename Enum, size_t N>
Enum Lookup(std::wstring_view upperToken, const Token<Enum> (&table)[N], const wchar_t* unknownMessage) {
    for (const auto& token : table)
        if (upperToken == token.text) return token.value;
    // Reached only when no row matches, which abandons the parse with the caller's message.
    throw CLogException(unknownMessage);
}

// The trimmed, upper-cased token in a buffer of the calling thread: every competition start of a
// log reads five tokens.
std::wstring_view Normalised(std::wstring_view token) {
    thread_local std::wstring upper;
    ToUpperInto(TrimView(token), upper);
    // The returned view points into the buffer. It stays valid only until the next call on the
    // same thread, so callers must use or copy it before then.
    return upper;
}

template <typename Enum, size_t N>
const wchar_t* NameOf(Enum value, const std::array<const wchar_t*, N>& names) {
    // The enum's integer value is the index. For example, Season::Spring is 2 and yields "Kevät",
    // while Season::Unknown is 3, one past the three names, and yields nullptr.
    const auto index = static_cast<size_t>(value);
    return index < names.size() ? names[index] : nullptr;
}

// Row order only sets the scan order; values are matched by their text.
constexpr Token<GameType> kGameTypes[] = {
    {L"PRACTICE", GameType::Practice},   {L"SINGLE PLAYER", GameType::SinglePlayer},
    {L"CUP", GameType::Cup},             {L"LAN CLIENT", GameType::LanClient},
    {L"LAN SERVER", GameType::LanServer},
};

// The rows carry no blanks, to match the compacted token that ParseCompetitionType builds. Their
// order differs from the enum's, which matters only for the display-name array.
constexpr Token<CompetitionType> kCompetitionTypes[] = {
    {L"ALLSPECIES", CompetitionType::AllSpecies},
    {L"NORMAL", CompetitionType::Normal},
    {L"QUANTITY", CompetitionType::Quantity},
    {L"ALLSPECIESQUANTITY", CompetitionType::AllSpeciesQuantity},
    {L"BIGGESTFISH", CompetitionType::BiggestFish},
    {L"MOSTSPECIES", CompetitionType::MostSpecies},
    {L"ONLYSILVERBREAM", CompetitionType::OnlySilverBream},
    {L"ONLYSILVERBREAMQUANTITY", CompetitionType::OnlySilverBreamQuantity},
    {L"ONLYRUFFE", CompetitionType::OnlyRuffe},
    {L"ONLYRUFFEQUANTITY", CompetitionType::OnlyRuffeQuantity},
    {L"ONLYPERCH", CompetitionType::OnlyPerch},
    {L"ONLYPERCHQUANTITY", CompetitionType::OnlyPerchQuantity},
    {L"ONLYTROUT", CompetitionType::OnlyTrout},
    {L"ONLYTROUTQUANTITY", CompetitionType::OnlyTroutQuantity},
    {L"ONLYPIKE", CompetitionType::OnlyPike},
    {L"BIGGESTPIKE", CompetitionType::BiggestPike},
    {L"ONLYZANDER", CompetitionType::OnlyZander},
    {L"BIGGESTZANDER", CompetitionType::BiggestZander},
    {L"CARPFAMILYFISH", CompetitionType::CarpFamilyFish},
    {L"CARPFAMILYFISHQUANTITY", CompetitionType::CarpFamilyFishQuantity},
    {L"BIGGESTCARPFAMILYFISH", CompetitionType::BiggestCarpFamilyFish},
    {L"THREEBIGGESTFISH", CompetitionType::ThreeBiggestFish},
    {L"FIVEBIGGESTFISH", CompetitionType::FiveBiggestFish},
    {L"ONLYBURBOT", CompetitionType::OnlyBurbot},
    {L"ONLYBURBOTQUANTITY", CompetitionType::OnlyBurbotQuantity},
    {L"PRACTICE", CompetitionType::Practice},
};

constexpr Token<Season> kSeasons[] = {
    {L"AUTUMN", Season::Autumn}, {L"WINTER", Season::Winter}, {L"SPRING", Season::Spring}};

constexpr Token<TimeOfDay> kTimesOfDay[] = {{L"MORNING", TimeOfDay::Morning},
                                            {L"DAY", TimeOfDay::Day},
                                            {L"AFTERNOON", TimeOfDay::Day},
                                            {L"EVENING", TimeOfDay::Evening},
                                            {L"NIGHT", TimeOfDay::Night}};

constexpr Token<Difficulty> kDifficulties[] = {
    {L"EASY", Difficulty::Easy}, {L"MEDIUM", Difficulty::Medium}, {L"HARD", Difficulty::Hard}};

constexpr Token<IceType> kIceTypes[] = {{L"NORMAL ICE", IceType::Normal}, {L"SLIPPERY ICE", IceType::Slippery}};

// Follows GameType order, from Practice (0) through LanServer (4). Unknown is 5, past the end, so
// it gets nullptr.
constexpr std::array<const wchar_t*, 5> kGameTypeNames = {L"Harjoittelu", L"Yksi kilpailu", L"Lyhyt turnaus",
                                                          L"Verkkopeli", L"Verkkopeli (hosti)"};
// Exactly 26 names, for Normal (0) through Practice (25) in enum order. CompetitionType::Unknown
// is 26 and gets nullptr.
constexpr std::array<const wchar_t*, 26> kCompetitionTypeNames = {
    L"Normaali",          L"Kappalemäärä",        L"Kaikki lajit",          L"Kaikki lajit, kpl",
    L"Suurin kala",       L"Eniten lajeja",       L"Vain pasuri",           L"Vain pasuri, kpl",
    L"Vain kiiski",       L"Vain kiiski, kpl",    L"Vain ahven",            L"Vain ahven, kpl",
    L"Kirjo ja taimen",   L"Kirjo ja taimen, kpl", L"Vain hauki",           L"Isoin hauki",
    L"Vain kuha",         L"Isoin kuha",          L"Vain särkikalat",       L"Vain särkikalat, kpl",
    L"Isoin särkikala",   L"Kolme suurinta kalaa", L"Viisi suurinta kalaa", L"Vain made",
    L"Vain made, kpl",    L"Harjoittelu"};
constexpr std::array<const wchar_t*, 3> kSeasonNames = {L"Syksy", L"Talvi", L"Kevät"};
constexpr std::array<const wchar_t*, 4> kTimeOfDayNames = {L"Aamu", L"Päivä", L"Ilta", L"Yö"};
constexpr std::array<const wchar_t*, 3> kDifficultyNames = {L"Helppo", L"Keskivaikea", L"Vaikea"};
constexpr std::array<const wchar_t*, 2> kIceTypeNames = {L"Normaali", L"Peilijää"};
// EndStatus has no Unknown member: Aborted is 0 and Normal is 1, so both have names.
constexpr std::array<const wchar_t*, 2> kEndStatusNames = {L"Keskeytetty", L"Normaali"};
}  // namespace

GameType ParseGameType(std::wstring_view token) {
    return Lookup(Normalised(token), kGameTypes, L"Tuntematon pelin tyyppi");
}

CompetitionType ParseCompetitionType(std::wstring_view token) {
    thread_local std::wstring compact;
    // Copied out of the shared normalising buffer before editing, because the next Normalised call
    // on this thread rewrites that buffer.
    compact.assign(Normalised(token));
    // For example, " Biggest Fish, " trims and upper-cases to "BIGGEST FISH,", compacts to
    // "BIGGESTFISH" and parses as BiggestFish.
    std::erase_if(compact, [](wchar_t c) { return c == L' ' || c == L'\t' || c == L','; });
    return Lookup(compact, kCompetitionTypes, L"Tuntematon kisatyyppi");
}

Season ParseSeason(std::wstring_view token) {
    return Lookup(Normalised(token), kSeasons, L"Tuntematon vuodenaika");
}

TimeOfDay ParseTimeOfDay(std::wstring_view token) {
    return Lookup(Normalised(token), kTimesOfDay, L"Tuntematon vuorokauden aika");
}

Difficulty ParseDifficulty(std::wstring_view token) {
    return Lookup(Normalised(token), kDifficulties, L"Tuntematon vaikeustaso");
}

IceType ParseIceType(std::wstring_view token) {
    return Lookup(Normalised(token), kIceTypes, L"Tuntematon jään tyyppi");
}

// Only the two LAN types count. Practice, SinglePlayer, Cup and Unknown do not.
bool IsNetworkGame(GameType type) { return type == GameType::LanClient || type == GameType::LanServer; }

const wchar_t* DisplayName(GameType value) { return NameOf(value, kGameTypeNames); }
const wchar_t* DisplayName(CompetitionType value) { return NameOf(value, kCompetitionTypeNames); }
const wchar_t* DisplayName(Season value) { return NameOf(value, kSeasonNames); }
const wchar_t* DisplayName(TimeOfDay value) { return NameOf(value, kTimeOfDayNames); }
const wchar_t* DisplayName(Difficulty value) { return NameOf(value, kDifficultyNames); }
const wchar_t* DisplayName(IceType value) { return NameOf(value, kIceTypeNames); }
const wchar_t* DisplayName(EndStatus value) { return NameOf(value, kEndStatusNames); }

}  // namespace norvalo
