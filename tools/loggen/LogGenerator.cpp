/*
 * Generates game logs, chat logs and lone network competitions as CP1252 text, all of it
 * determined by a seed through one Random whose ranges are derived here. Words converts the
 * vocabulary once, BuildCommunity draws the recurring people, and Generator plans each session in
 * Plan, then writes its header, competitions (start line, joins, results) and GAME EXIT into one
 * string through Output. Generator keeps a minute clock in its State. GenerateLog repeats sessions
 * until a count or a byte size is reached, and can redo the last session from a saved State so
 * that it stays open. The lone-game functions run one competition on a fresh Generator and cut its
 * text into start, play and results bursts for the live session.
 */
#include "LogGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace norvalo::loggen {

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers. Only the raw output of std::mt19937_64 is used (its sequence is fixed by the
// language); every range is derived here so that all standard libraries give the same log.

class Random {
public:
    // The engine gets the scrambled seed, so seeds 1 and 2 start from unrelated engine states.
    explicit Random(std::uint64_t seed) : engine_(Scramble(seed)) {}

    std::uint64_t Next() { return engine_(); }

    // Uniform in [lo, hi] (hi >= lo), by rejection so that no value is favoured.
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        // Computed in unsigned arithmetic, so hi-lo+1 cannot overflow. The full int64 range wraps
        // to a span of 0.
        const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
        // A span of 0 means all 2^64 values are wanted, so a raw engine output is already uniform.
        if (span == 0) return static_cast<std::int64_t>(Next());
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        // Example, span 3: kMax % 3 is 0, so reject is 1 (2^64 mod 3). Only x = kMax is redrawn,
        // which leaves 2^64-1 values, a multiple of 3.
        const std::uint64_t reject = (kMax % span + 1) % span;  // 2^64 mod span
        std::uint64_t x = Next();
        while (reject != 0 && x > kMax - reject) x = Next();
        // Added as unsigned and then cast, so a negative lo works: Between(-5, 5) has span 11 and
        // returns lo plus 0..10.
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + x % span);
    }

    int Int(int lo, int hi) { return static_cast<int>(Between(lo, hi)); }
    // A value in [lo, hi] that leans towards lo: the lower of two draws' ranges.
    int Low(int lo, int hi) { return Int(lo, Int(lo, hi)); }
    // Percent(0) is never true and Percent(100) is always true. Each call consumes at least one
    // draw.
    bool Percent(int p) { return Int(0, 99) < p; }
    // n must be at least 1; the result is in [0, n-1].
    std::size_t Index(std::size_t n) { return static_cast<std::size_t>(Between(0, static_cast<std::int64_t>(n) - 1)); }

    // The container must not be empty. One index is drawn and the element is returned by
    // reference.
    template <class Container>
    const auto& Pick(const Container& items) { return items[Index(items.size())]; }

    // Index drawn by weight; weights are non-negative and not all zero.
    template <class Container>
    std::size_t Weighted(const Container& weights) {
        std::int64_t total = 0;
        for (auto w : weights) total += w;
        // Example with the country weights {66,8,6,4,3,2,11} (total 100): x = 70 passes the 66 of
        // index 0, leaving 4, which is below 8, so index 1 is chosen.
        std::int64_t x = Between(0, total - 1);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (x < weights[i]) return i;
            x -= weights[i];
        }
        // Reached only when the weights break the stated precondition.
        return weights.size() - 1;
    }

    template <class T>
    void Shuffle(std::vector<T>& items) {
        // Fisher-Yates: position i-1 is swapped with a drawn index in [0, i-1], from the back to
        // the front, so every order is equally likely.
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Index(i)]);
    }

private:
    static std::uint64_t Scramble(std::uint64_t x) {  // so that neighbouring seeds start far apart
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    std::mt19937_64 engine_;
};

// ---------------------------------------------------------------------------------------------
// Text. The tables below are written in UTF-8 and turned into the game's code page once.

std::string ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            // Two-byte UTF-8 sequences led by C2 or C3 map to the same code point, which CP1252
            // writes as one byte. For example, "ä" (C3 A4) gives (3<<6)|0x24 = 0xE4.
            out += static_cast<char>(((c & 0x03u) << 6) | (next & 0x3Fu));  // U+0080..U+00FF
        } else {
            out += '?';
        }
    }
    return out;
}

// Converts each entry once, which is how the name tables are stored ready for output.
std::vector<std::string> ToCp1252List(std::initializer_list<std::string_view> items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (auto item : items) out.push_back(ToCp1252(item));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Time, as minutes since 1.1.1970 (local wall clock; the log has no time zone).

struct Civil {
    int year, month, day, hour, minute;
};

// Splits minutes into whole days and the minute of the day, then turns the days into a date. The
// calendar counts years from 1 March, so the leap day falls at the end of the year. An era is 400
// years, which is 146097 days.
Civil ToCivil(std::int64_t minutes) {
    std::int64_t days = minutes / 1440;
    std::int64_t rest = minutes % 1440;
    // Floor division for times before 1970: minutes -1 gives days -1 and rest 1439, which is
    // 31.12.1969 23:59.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    days += 719468;  // days from 1.3.0000 to 1.1.1970
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // The year within the era. The small corrections remove the leap days that have already
    // passed, giving a year of 365 days.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March: mp 0 is March and mp 11 is February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February (mp 10 and 11) belong to the following calendar year. Traced for minute
    // 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1.1.1970.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, static_cast<int>(rest / 60), static_cast<int>(rest % 60)};
}

// The inverse of ToCivil. For 1.1.1970 00:00, y = 1969, era = 4, yoe = 369, doy = 306 and doe =
// 135080, and days comes out as 0.
std::int64_t FromCivil(int year, int month, int day, int hour, int minute) {
    const int y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The day of the year counted from 1 March, using the same mapping of months to mp as ToCivil.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    return days * 1440 + hour * 60 + minute;
}

// month must be 1 to 12. February is always 28 days.
int DaysInMonth(int month) {  // of the game world, which has no leap years to worry about
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[static_cast<std::size_t>(month - 1)];
}

// ---------------------------------------------------------------------------------------------
// The game's vocabulary.

enum class GameKind { Practice, Single, Cup, LanClient, LanServer };

const char* GameToken(GameKind kind) {
    switch (kind) {
        case GameKind::Practice: return "PRACTICE";
        case GameKind::Single: return "SINGLE PLAYER";
        case GameKind::Cup: return "CUP";
        case GameKind::LanClient: return "LAN CLIENT";
        case GameKind::LanServer: return "LAN SERVER";
    }
    // Only reached for a value outside the five enumerators.
    return "";
}

bool IsNetwork(GameKind kind) { return kind == GameKind::LanClient || kind == GameKind::LanServer; }

// How the places of a competition type are decided, and so what the game writes on a player's
// results line: grams of the catch, the number of fish, grams of the biggest fish, or the number
// of species.
enum class Ranking { Weight, Count, Biggest, SpeciesCount };

// token is written in start lines. frequency is the weight for drawing the kind among all
// competition kinds. species holds UTF-8 names that are resolved through SpeciesIndex.
struct CompetitionKind {
    const char* token;
    int frequency;
    Ranking ranking;
    std::vector<std::string_view> species;  // the species that count; empty = all
    bool ruffeCounted = true;               // a plain count competition leaves ruffe out of the number of fish
};

// Catches draws the number of fish in [1, maxCount] and the weights in [minGrams, maxGrams].
// frequency weighs how often the species is caught.
struct Species {
    std::string name;  // as the log writes it
    int minGrams, maxGrams, maxCount, frequency;
};

struct Lake {
    std::string name;
    bool fullStop;  // the game writes this lake's name with a full stop before the parenthesis
};

struct Vocabulary {
    std::vector<Lake> lakes;
    std::vector<Species> species;
    std::vector<CompetitionKind> competitions;
    std::vector<std::string> computerNames;   // opponents of single competitions and cups
    std::vector<std::string> nicknames;       // people met in network games
    std::vector<std::string> localNames;      // the owner of the log
    std::vector<std::string> clanTags;
    std::vector<std::string> teamPlayNames;
    std::vector<std::string> versions;
    std::string countLabel;  // " Lukumäärä: "

    // The UTF-8 name is converted first, because the table stores CP1252. Returns 0, the first
    // species, when no name matches.
    std::size_t SpeciesIndex(std::string_view utf8Name) const {
        const std::string name = ToCp1252(utf8Name);
        for (std::size_t i = 0; i < species.size(); ++i)
            if (species[i].name == name) return i;
        return 0;
    }
};

// The vocabulary is built on the first call by a function-local static, which the language
// initializes only once, even across threads. Every later call returns the same object.
const Vocabulary& Words() {
    static const Vocabulary words = [] {
        Vocabulary v;
        const std::vector<std::pair<std::string_view, bool>> lakes = {
            {"Iso järvi", true},   {"Pääjärvi", false},     {"Näsijärvi", false},   {"Päijänne", false},
            {"Kallavesi", false},  {"Höytiäinen", false},   {"Ähtärinjärvi", true}, {"Oulujärvi", false},
            {"Pyhäjärvi", false},  {"Lammi", true},         {"Kråkträsk", false},   {"Öljymäen lampi", false},
            {"Vesijärvi", false},  {"Keitele", true},       {"Inarijärvi", false},  {"Pielinen", false},
            {"Kuusijärvi", false}, {"Särkilampi", false},   {"Ylä-Kitka", true},    {"Åminneträsk", false},
        };
        for (const auto& [name, stop] : lakes) v.lakes.push_back({ToCp1252(name), stop});

        struct Raw { std::string_view name; int minGrams, maxGrams, maxCount, frequency; };
        const std::vector<Raw> species = {
            {"ahven", 20, 1600, 30, 30},  {"särki", 25, 450, 25, 25},    {"kiiski", 10, 110, 30, 15},
            {"pasuri", 40, 700, 12, 12},  {"lahna", 250, 4500, 6, 8},    {"salakka", 10, 60, 20, 8},
            {"hauki", 600, 12000, 3, 6},  {"kuha", 400, 7000, 4, 5},     {"made", 250, 3500, 4, 4},
            {"säyne", 300, 2600, 4, 3},   {"taimen", 600, 8000, 2, 2},   {"kirjolohi", 450, 5000, 3, 3},
        };
        for (const auto& s : species)
            v.species.push_back({ToCp1252(s.name), s.minGrams, s.maxGrams, s.maxCount, s.frequency});

        // Shared by the three carp-family competition kinds below.
        const std::vector<std::string_view> carp = {"särki", "lahna", "pasuri", "salakka", "säyne"};
        // The order matters: index 0 (NORMAL) is what LoneNetworkCompetition picks 70% of the time
        // and what the outside-session fault starts. The frequencies add up to 81, so NORMAL is
        // drawn 30 times in 81.
        v.competitions = {
            {"NORMAL", 30, Ranking::Weight, {}},
            {"QUANTITY", 4, Ranking::Count, {}, false},
            {"ALLSPECIES", 3, Ranking::Weight, {}},
            {"ALLSPECIESQUANTITY", 2, Ranking::Count, {}},
            {"BIGGESTFISH", 4, Ranking::Biggest, {}},
            {"MOSTSPECIES", 3, Ranking::SpeciesCount, {}},
            {"ONLYSILVERBREAM", 2, Ranking::Weight, {"pasuri"}},
            {"ONLYSILVERBREAMQUANTITY", 1, Ranking::Count, {"pasuri"}},
            {"ONLYRUFFE", 2, Ranking::Weight, {"kiiski"}},
            {"ONLYRUFFEQUANTITY", 1, Ranking::Count, {"kiiski"}},
            {"ONLYPERCH", 4, Ranking::Weight, {"ahven"}},
            {"ONLYPERCHQUANTITY", 2, Ranking::Count, {"ahven"}},
            {"ONLYTROUT", 2, Ranking::Weight, {"taimen", "kirjolohi"}},
            {"ONLYTROUTQUANTITY", 1, Ranking::Count, {"taimen", "kirjolohi"}},
            {"ONLYPIKE", 3, Ranking::Weight, {"hauki"}},
            {"BIGGESTPIKE", 2, Ranking::Biggest, {"hauki"}},
            {"ONLYZANDER", 2, Ranking::Weight, {"kuha"}},
            {"BIGGESTZANDER", 2, Ranking::Biggest, {"kuha"}},
            {"CARPFAMILYFISH", 2, Ranking::Weight, carp},
            {"CARPFAMILYFISHQUANTITY", 1, Ranking::Count, carp},
            {"BIGGESTCARPFAMILYFISH", 1, Ranking::Biggest, carp},
            {"THREEBIGGESTFISH", 2, Ranking::Weight, {}},
            {"FIVEBIGGESTFISH", 2, Ranking::Weight, {}},
            {"ONLYBURBOT", 2, Ranking::Weight, {"made"}},
            {"ONLYBURBOTQUANTITY", 1, Ranking::Count, {"made"}},
        };

        // ComputerEntrants takes up to nine of these after a shuffle, so opponents in one game
        // never share a name.
        v.computerNames = ToCp1252List({"Pekka", "Matti", "Jussi", "Antti", "Heikki", "Jorma", "Väinö", "Seppo",
                                    "Pentti", "Kalevi", "Eino", "Tauno", "Ilmari", "Yrjö", "Aarne", "Onni",
                                    "Lauri", "Esa", "Teuvo", "Reijo", "Åke", "Ärjänä-Olli", "Mauno", "Veikko"});
        // BuildCommunity keeps 28 to 40 of these as regulars. StrangerName also draws from the
        // full list.
        v.nicknames = ToCp1252List({"Ahvenmestari", "Jääkarhu", "Pöllö", "Mato-Matti", "Kalle_K", "Uistin",
                                "Pilkki-Pete", "Räsänen", "Åkerman", "Ärrä", "Örkki", "Harri H", "Kuhakuningas",
                                "Tuulispää", "Vesku", "IceMan", "Fisherman", "Nordic", "SuomiPoika", "Kiiskinen",
                                "Lahnaheikki", "Madekeitto", "Talvi-Ville", "Pakkanen", "Revontuli", "Koskelo",
                                "Lumiukko", "Kairamies", "Onkija", "Saimaa", "Mörkö", "Haukka", "Hyvä Kala",
                                "Big Pike", "Juha-Pekka", "Tero", "Sami", "Mikko78", "Pilkkijä", "Jäärä",
                                "Kalastaja", "Ukko", "Sipe", "Nakki", "Penkka", "Jänkä", "Karhu", "Tiira",
                                "Kuikka", "Lokki", "Ahma", "Pikkupoika", "Setä", "Möhkö", "Kylmä Kalle", "Tuomo"});
        v.localNames = ToCp1252List({"Pilkkimies", "Jääukko", "Kalavale", "Ahven-Antti", "Talvikalastaja", "Köpi"});
        v.clanTags = ToCp1252List({"KPK", "JÄÄ", "SK", "Hauki", "PP", "TKO", "ÖKK", "Kuha", "ICE", "Kairat"});
        v.teamPlayNames = ToCp1252List({"Talviliiga", "Pilkkiliiga 2011", "Kevätkisat", "Jäämeren cup",
                                    "Klaanisota", "Pikkujoulupilkki", "Mestaruus", "Perjantaipilkki"});
        // The order matters: a log only moves forward through the list, and SessionStartLine
        // always uses the last version.
        v.versions = {"1.0", "1.01", "1.02", "1.1", "1.11", "1.12", "1.2", "1.21 beta", "1.22", "1.3"};
        v.countLabel = ToCp1252(" Lukumäärä: ");
        return v;
    }();
    return words;
}

// ---------------------------------------------------------------------------------------------
// The people in the log: the owner of the log, the regulars of the network games (some in clans,
// team mates sharing the clan tag) and the computer opponents.

struct Person {
    std::string name;
    std::string clan;     // empty when not in a clan
    std::string country;  // empty when the game shows no country
    bool spacedTag = false;  // "[TAG] Name" instead of "[TAG]Name"
};

struct Community {
    Person local;
    std::vector<Person> regulars;
};

// The weights add up to 100, so 11 draws in 100 give the empty country, and MakeEntrant then shows
// no country tag.
std::string PickCountry(Random& random) {
    static const std::array<const char*, 7> kCountries = {"FI", "SE", "EE", "RU", "NO", "DE", ""};
    static const std::array<int, 7> kWeights = {66, 8, 6, 4, 3, 2, 11};
    return kCountries[random.Weighted(kWeights)];
}

// Shuffles the nicknames and keeps 28 to 40 of them, and keeps 4 to 6 clan tags. Each tag then
// takes the next 3 to 6 names from the front, until the names run out. Any names left over are
// clanless.
Community BuildCommunity(Random& random) {
    const Vocabulary& words = Words();
    Community c;
    std::vector<std::string> names = words.nicknames;
    random.Shuffle(names);
    names.resize(static_cast<std::size_t>(random.Int(28, 40)));
    std::vector<std::string> tags = words.clanTags;
    random.Shuffle(tags);
    tags.resize(static_cast<std::size_t>(random.Int(4, 6)));

    std::size_t next = 0;
    for (const std::string& tag : tags) {  // clans of three to six
        const int members = random.Int(3, 6);
        for (int m = 0; m < members && next < names.size(); ++m)
            c.regulars.push_back({names[next++], tag, PickCountry(random), random.Percent(15)});
    }
    while (next < names.size()) c.regulars.push_back({names[next++], "", PickCountry(random), false});

    // The local player joins the clan of the first tag 70% of the time, which gives them team
    // mates among the regulars. The local player is always shown as FI and never with a spaced
    // tag.
    c.local = {random.Pick(words.localNames), random.Percent(70) ? tags.front() : std::string(), "FI", false};
    return c;
}

// ---------------------------------------------------------------------------------------------
// Output helpers.

class Output {
public:
    // Keeps a reference to the caller's string, which must outlive this Output. Every method
    // appends to that string.
    Output(std::string& text, bool crlf) : text_(text), eol_(crlf ? "\r\n" : "\n") {}

    std::string& Text() { return text_; }
    Output& operator<<(std::string_view s) {
        text_.append(s);
        return *this;
    }
    Output& operator<<(char c) {
        text_.push_back(c);
        return *this;
    }
    // std::to_chars writes at most 20 characters for an int64 including the sign, so 24 bytes is
    // enough.
    Output& operator<<(std::int64_t n) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
        text_.append(buffer, result.ptr);
        return *this;
    }
    // Without this overload, an int argument would be ambiguous between the char and int64_t
    // overloads.
    Output& operator<<(int n) { return *this << static_cast<std::int64_t>(n); }
    // Writes only the last two digits: 7 gives "07" and 123 gives "23".
    void TwoDigits(int n) {
        text_.push_back(static_cast<char>('0' + n / 10 % 10));
        text_.push_back(static_cast<char>('0' + n % 10));
    }
    void End() { text_.append(eol_); }
    void Blank() { End(); }
    std::string_view Eol() const { return eol_; }

    // "dd.mm.yyyy hh:mm", optionally with ":ss"
    void Time(std::int64_t minutes, int seconds = -1) {
        // Minute 0 gives "01.01.1970 00:00", and with seconds 5 it gives "01.01.1970 00:00:05".
        const Civil t = ToCivil(minutes);
        TwoDigits(t.day);
        *this << '.';
        TwoDigits(t.month);
        *this << '.' << t.year << ' ';
        TwoDigits(t.hour);
        *this << ':';
        TwoDigits(t.minute);
        if (seconds >= 0) {
            *this << ':';
            TwoDigits(seconds);
        }
    }

private:
    std::string& text_;
    std::string_view eol_;
};

// ---------------------------------------------------------------------------------------------
// Session plans.

enum class Ending { Finished, Accelerated, Aborted, PracticeEnded, Cut };

// The enumerators after None are chosen in turn by Plan's cast from 1 + n % kFaultKinds, so their
// order and that count must stay in step.
enum class Fault {
    None,
    ResultBeforeHeader,         // a result line before "Competition finished. Results:"
    ExitWithoutSession,         // a second "GAME EXIT" after the session's own
    CompetitionOutsideSession,  // a competition start after "GAME EXIT"
    PracticeResults,            // a results section after "Practice ended"
    UnknownHeaderPlayer,        // individual results of someone not in the results list
    DuplicateSpecies,           // the same species twice under one player
    BadTimestamp,               // with seconds, month 13, or commas
    UnknownToken,               // a start-data token that the game does not have
};
constexpr int kFaultKinds = 8;

// How a competition ends when it is played to the end.
Ending Completed(GameKind kind) { return kind == GameKind::Practice ? Ending::PracticeEnded : Ending::Finished; }

struct CompetitionPlan {
    GameKind kind;
    Ending ending;
    bool teamPlayStarts = false;
    bool teamPlayEnds = false;
};

// Built entirely by Plan before anything is written. Session and Competition only read it.
struct SessionPlan {
    std::vector<CompetitionPlan> competitions;
    bool gameExit = true;
    Fault fault = Fault::None;
    int faultCompetition = -1;  // the competition that carries the fault, when it needs one
    int badStampAt = 0;         // BadTimestamp: 0 session start, 1 the fault competition's start, 2 GAME EXIT
};

// One player's catch of one species.
struct Catch {
    // species indexes Words().species. total includes biggest and is never smaller than it.
    std::size_t species;
    int count, total, biggest;
};

// Local and network entrants point at a Person inside the generator's Community, so they must not
// outlive it.
struct Entrant {
    const Person* person;  // null for a computer opponent
    std::string name;      // plain name
    std::string shown;     // as the results list writes it, with the tags shown in this game
    std::string clanShown; // the clan tag shown in this game, empty when none
    bool local = false;
    bool disqualified = false;
    std::vector<Catch> catches;
    std::int64_t value = 0;  // what the results line shows: grams, or a number of fish or species
    // Decides the places (higher is better). For count rankings it also includes the weight, which
    // the results line does not show.
    std::int64_t rankKey = 0;
};

// ---------------------------------------------------------------------------------------------

class Generator {
public:
    // The order of draws is fixed: the community first, then day, evening and the fault countdown.
    // day and evening are drawn even when a start day is given, so that option does not shift any
    // later draw.
    Generator(std::uint64_t seed, std::string& text, const LogGenOptions& options)
        : state_{Random(seed), {}, 0, 0, 0, 0}, out_(text, options.crlf), options_(options) {
        state_.community = BuildCommunity(state_.random);
        // The log starts on an evening between the autumns of 2009 and 2010, or on the evening asked for.
        const int day = state_.random.Int(0, 365);
        const int evening = state_.random.Int(0, 240);
        // evening adds 0 to 240 minutes, so the log starts between 18:00 and 22:00. Without a
        // start day, it starts on one of 366 evenings counted from 1.10.2009.
        state_.clock = options.startMinutes > 0 ? options.startMinutes + evening
                                                : FromCivil(2009, 10, 1, 18, 0) + day * 1440 + evening;
        // The first fault falls in session 1 to 50. Later gaps are 25 to 75 sessions.
        state_.sessionsUntilFault = state_.random.Int(1, 50);
    }

    void Session(bool open);
    // Where the bursts of a lone network competition end in the text, and who played it.
    struct LoneGame {
        // Byte offsets into the text: the end of the start line, and the end of the join and leave
        // lines. LoneNetworkGame splits the bursts at these offsets.
        std::size_t startEnd = 0, playEnd = 0;
        std::int64_t start = 0, length = 0;
        std::vector<std::string> players;  // as they write in the chat, the local player first
    };
    LoneGame LoneNetworkCompetition();
    std::string ChatLines(const std::vector<std::string>& players, std::int64_t from, std::int64_t to, int count);
    const Community& People() const { return state_.community; }

    // Everything but the output, so that a session can be generated again differently.
    struct State {
        // A plain copyable value. Assigning a saved State back makes the following draws repeat
        // exactly, since the Random is copied along with the engine.
        Random random;
        Community community;
        std::int64_t clock;
        int version;
        int sessionsUntilFault;
        int faultsMade;
    };
    // Returns a mutable reference, so GenerateLog can restore a saved State and LoneNetworkGame
    // can move the clock and reseed.
    State& CurrentState() { return state_; }

private:
    SessionPlan Plan(bool open);
    void Competition(const CompetitionPlan& plan, const SessionPlan& session, int index);
    void StartLine(GameKind kind, std::int64_t when, const Lake& lake, const CompetitionKind& type, int minutes,
                   bool unknownToken, bool badStamp);
    void Results(GameKind kind, const CompetitionKind& type, std::vector<Entrant>& entrants, Fault fault);
    void SpeciesLines(const Entrant& entrant);
    void Catches(Entrant& entrant, const CompetitionKind& type, bool practice);
    std::vector<Entrant> NetworkEntrants(bool clanGame);
    std::vector<Entrant> ComputerEntrants();
    Entrant MakeEntrant(const Person& person, bool local);
    void Joins(const std::vector<Entrant>& entrants, std::int64_t start, int playedMinutes);
    void TeamPlayMarker(bool start, std::int64_t when, int seconds);
    void GameExit(std::int64_t start, int competitions, bool badStamp);
    std::string StrangerName(const std::vector<Entrant>& entrants);

    Random& R() { return state_.random; }

    // teamPlayName_ is kept outside State. When it is empty, no team play is running, and it
    // carries over between the competitions of a session.
    State state_;
    Output out_;
    const LogGenOptions& options_;
    std::string teamPlayName_;
};

SessionPlan Generator::Plan(bool open) {
    SessionPlan plan;
    // 55% of sessions are network evenings.
    const bool network = R().Percent(55);
    // 2% of sessions have no competition at all. Otherwise a network session has 2 to 12
    // competitions and any other session has 1 to 8.
    const int count = R().Percent(2) ? 0 : (network ? R().Int(2, 12) : R().Int(1, 8));
    // The network role of the whole session, unless mixedNet lets each competition draw its own
    // role.
    const GameKind sessionNet = R().Percent(50) ? GameKind::LanClient : GameKind::LanServer;
    const bool mixedNet = R().Percent(25);
    for (int i = 0; i < count; ++i) {
        GameKind kind;
        // 8% of the competitions in a network session are single competitions or cups.
        if (network && !R().Percent(8))
            kind = mixedNet ? (R().Percent(50) ? GameKind::LanClient : GameKind::LanServer) : sessionNet;
        else
            kind = R().Percent(55) ? GameKind::Single : GameKind::Cup;
        Ending ending = Ending::Finished;
        // 8% of competitions are aborted. Of the rest, 15% of cups are accelerated.
        if (R().Percent(8))
            ending = Ending::Aborted;
        else if (kind == GameKind::Cup && R().Percent(15))
            ending = Ending::Accelerated;
        plan.competitions.push_back({kind, ending});
    }
    // A practice may close the session: 5% of network sessions and 25% of others.
    if (R().Percent(network ? 5 : 25)) plan.competitions.push_back({GameKind::Practice, Ending::PracticeEnded});

    plan.gameExit = !R().Percent(7);  // the game crashed now and then
    if (!plan.gameExit && !plan.competitions.empty() && R().Percent(50))
        plan.competitions.back().ending = Ending::Cut;  // in the middle of a competition

    // Counts sessions down; faults are drawn only when the countdown reaches zero.
    if (options_.structuralFaults && --state_.sessionsUntilFault <= 0) {
        state_.sessionsUntilFault = R().Int(25, 75);
        // The kinds take turns, so that every kind shows up in a log with a handful of faults.
        plan.fault = static_cast<Fault>(1 + state_.faultsMade++ % kFaultKinds);
        // A faulty session is otherwise complete: it has an exit and no cut competition, so the
        // fault is the only thing wrong with it.
        plan.gameExit = true;
        for (auto& c : plan.competitions)
            if (c.ending == Ending::Cut) c.ending = Completed(c.kind);
        const bool anyFinished = std::any_of(plan.competitions.begin(), plan.competitions.end(), [](const auto& c) {
            return c.ending == Ending::Finished || c.ending == Ending::Accelerated;
        });
        // Pick below needs at least one finished or accelerated competition, so a finished single
        // competition is put first when there is none.
        if (!anyFinished) plan.competitions.insert(plan.competitions.begin(), {GameKind::Single, Ending::Finished});
        // PracticeResults is written after the session's last competition, which must therefore be
        // a practice.
        if (plan.fault == Fault::PracticeResults && plan.competitions.back().kind != GameKind::Practice)
            plan.competitions.push_back({GameKind::Practice, Ending::PracticeEnded});
        std::vector<int> finished;
        for (std::size_t i = 0; i < plan.competitions.size(); ++i) {
            const Ending e = plan.competitions[i].ending;
            if (e == Ending::Finished || e == Ending::Accelerated) finished.push_back(static_cast<int>(i));
        }
        // The fault competition is always one that writes results, so faults tied to the results
        // section have somewhere to appear.
        plan.faultCompetition = R().Pick(finished);
        plan.badStampAt = R().Int(0, 2);
    }

    // An open session keeps its competitions complete and has no exit, so later text can continue
    // it.
    if (open) {  // still running: no exit, and the last competition is over, so more can follow
        plan.gameExit = false;
        if (!plan.competitions.empty() && plan.competitions.back().ending == Ending::Cut)
            plan.competitions.back().ending = Completed(plan.competitions.back().kind);
        // A trailing practice is dropped. This never invalidates faultCompetition, because a
        // practice is never a finished competition.
        if (!plan.competitions.empty() && plan.competitions.back().kind == GameKind::Practice &&
            plan.fault != Fault::PracticeResults)
            plan.competitions.pop_back();
        // These two faults need a GAME EXIT, so they are replaced by a fault that does not.
        if (plan.fault == Fault::ExitWithoutSession || plan.fault == Fault::CompetitionOutsideSession)
            plan.fault = Fault::ResultBeforeHeader;
        // A bad stamp meant for the missing GAME EXIT moves to the session header instead.
        if (plan.fault == Fault::BadTimestamp && plan.badStampAt == 2) plan.badStampAt = 0;
    }

    // Team play: a run of successive network games, marked by the program.
    if (options_.teamPlayMarkers && R().Percent(40)) {
        std::vector<std::pair<int, int>> runs;  // [first, last] of successive network games
        for (int i = 0; i < static_cast<int>(plan.competitions.size()); ++i) {
            if (!IsNetwork(plan.competitions[static_cast<std::size_t>(i)].kind)) continue;
            // Builds the runs of consecutive network competitions. For example, kinds LAN, LAN,
            // Single, LAN give the runs [0,1] and [3,3].
            if (!runs.empty() && runs.back().second == i - 1)
                runs.back().second = i;
            else
                runs.emplace_back(i, i);
        }
        if (!runs.empty()) {
            const auto [first, last] = R().Pick(runs);
            // For the run [2,5], from is 2 to 4 and to is from to 5. For a one-game run [3,3],
            // both markers go on game 3.
            const int from = R().Int(first, std::max(first, last - 1));
            const int to = R().Int(from, last);
            plan.competitions[static_cast<std::size_t>(from)].teamPlayStarts = true;
            plan.competitions[static_cast<std::size_t>(to)].teamPlayEnds = true;
        }
    }
    return plan;
}

void Generator::Session(bool open) {
    const Vocabulary& words = Words();
    const SessionPlan plan = Plan(open);

    // 3% of sessions move to the next version, and a log never moves past the last one.
    if (state_.version + 1 < static_cast<int>(words.versions.size()) && R().Percent(3)) ++state_.version;
    if (R().Percent(25)) out_.Blank();

    // The session start for the header and for GAME EXIT's play time.
    const std::int64_t start = state_.clock;
    out_ << "---------- NEW GAME STARTS (v" << words.versions[static_cast<std::size_t>(state_.version)] << ") [";
    if (plan.fault == Fault::BadTimestamp && plan.badStampAt == 0) {
        // A header stamp with seconds, which normal headers do not have.
        out_.Time(start, R().Int(0, 59));  // with seconds
    } else {
        out_.Time(start);
    }
    out_ << "] ----------";
    out_.End();
    // The first competition starts 0 to 3 minutes after the header.
    state_.clock += R().Int(0, 3);

    // Competitions run in plan order. Each one moves the clock past its own end.
    for (std::size_t i = 0; i < plan.competitions.size(); ++i) Competition(plan.competitions[i], plan, static_cast<int>(i));

    if (plan.gameExit) {
        // GAME EXIT comes 0 to 5 minutes after the last competition.
        state_.clock += R().Int(0, 5);
        GameExit(start, static_cast<int>(plan.competitions.size()),
                 plan.fault == Fault::BadTimestamp && plan.badStampAt == 2);
        if (plan.fault == Fault::ExitWithoutSession) {
            state_.clock += R().Int(0, 30);
            // The extra exit uses the current clock as its start, so it shows 0 minutes of play
            // and 0 competitions.
            GameExit(state_.clock, 0, false);
        } else if (plan.fault == Fault::CompetitionOutsideSession) {
            state_.clock += R().Int(1, 30);
            const CompetitionKind& type = words.competitions.front();
            // A single NORMAL competition of 30 minutes after the exit, which is then aborted
            // after 0 to 10 minutes.
            StartLine(GameKind::Single, state_.clock, R().Pick(words.lakes), type, 30, false, false);
            const int played = R().Int(0, 10);
            out_ << "Competition aborted (" << played << " min)";
            out_.End();
            state_.clock += played;
        }
    }
    // The next session: from half an hour to a few days later.
    state_.clock += R().Percent(50) ? R().Int(30, 240) : R().Int(240, 36 * 60);
}

// The play time is the current clock minus start. competitions counts the planned competitions,
// including aborted and cut ones.
void Generator::GameExit(std::int64_t start, int competitions, bool badStamp) {
    out_ << "GAME EXIT. Play time: " << static_cast<int>(state_.clock - start) << " min. Total competitions: "
         << competitions << " [";
    if (badStamp) {
        const Civil t = ToCivil(state_.clock);
        // The BadTimestamp fault writes day 31 of month 13 with the real year and time.
        out_ << "31.13." << t.year << ' ';
        out_.TwoDigits(t.hour);
        out_ << ':';
        out_.TwoDigits(t.minute);
    } else {
        out_.Time(state_.clock);
    }
    out_ << ']';
    out_.End();
}

void Generator::StartLine(GameKind kind, std::int64_t when, const Lake& lake, const CompetitionKind& type,
                          int minutes, bool unknownToken, bool badStamp) {
    static const std::array<const char*, 3> kSeasons = {"AUTUMN", "WINTER", "SPRING"};
    static const std::array<const char*, 5> kTimes = {"MORNING", "DAY", "AFTERNOON", "EVENING", "NIGHT"};
    static const std::array<const char*, 3> kDifficulties = {"EASY", "MEDIUM", "HARD"};
    static const std::array<int, 3> kDifficultyWeights = {25, 40, 35};

    // Which field gets an unknown token: 0 game type, 1..5 the start-data fields.
    const int unknownField = unknownToken ? R().Int(0, 5) : -1;

    out_ << "New " << (unknownField == 0 ? "LAN HOST" : GameToken(kind)) << " competition started: " << lake.name
         << (lake.fullStop ? ". (" : " (");
    // The ice is drawn here, before the other fields, but written last.
    const std::string_view ice = unknownField == 5 ? "THIN ICE" : (R().Percent(20) ? "SLIPPERY ICE" : "NORMAL ICE");
    // Practice and single competitions write minutes/season/time/type. Practice shows 0 minutes
    // and the type PRACTICE.
    if (kind == GameKind::Practice || kind == GameKind::Single) {
        if (kind == GameKind::Practice)
            out_ << '0';
        else
            out_ << minutes;
        out_ << '/' << (unknownField == 1 || unknownField == 2 ? "SUMMER" : R().Pick(kSeasons)) << '/'
             << (unknownField == 3 ? "NOON" : R().Pick(kTimes)) << '/'
             << (kind == GameKind::Practice ? "PRACTICE" : (unknownField == 4 ? "BIGGESTSALMON" : type.token));
    } else {
        // In-game date "d.m. hh:mm" of the ice-fishing months, without a year.
        static const std::array<int, 7> kMonths = {10, 11, 12, 1, 2, 3, 4};
        static const std::array<int, 7> kMonthWeights = {5, 12, 20, 25, 20, 12, 6};
        // The month is weighted towards January: the weights add up to 100, and January takes 25
        // of them.
        const int month = kMonths[R().Weighted(kMonthWeights)];
        // 85% of games start between 06 and 21 o'clock; the rest can start at any hour.
        const int hour = R().Percent(85) ? R().Int(6, 21) : R().Int(0, 23);
        out_ << R().Int(1, DaysInMonth(month)) << '.' << month << ". ";
        out_.TwoDigits(hour);
        out_ << ':';
        // The minutes are a multiple of five, from 00 to 55.
        out_.TwoDigits(R().Int(0, 11) * 5);
        out_ << '/' << minutes << '/'
             << (unknownField == 1 || unknownField == 2 ? "EXTREME" : kDifficulties[R().Weighted(kDifficultyWeights)])
             << '/' << (unknownField == 3 || unknownField == 4 ? "ONLYSALMON" : type.token);
    }
    out_ << '/' << ice << ") [";
    // The BadTimestamp fault separates the date with commas instead of full stops.
    if (badStamp) {
        const Civil t = ToCivil(when);
        out_.TwoDigits(t.day);
        out_ << ',';
        out_.TwoDigits(t.month);
        out_ << ',' << t.year << ' ';
        out_.TwoDigits(t.hour);
        out_ << ':';
        out_.TwoDigits(t.minute);
    } else {
        out_.Time(when);
    }
    out_ << ']';
    out_.End();
}

// Writes one competition: the start line, a team-play start marker, joins, the ending line,
// results, a team-play end marker and cup messages. It then moves the clock past the competition's
// end.
void Generator::Competition(const CompetitionPlan& plan, const SessionPlan& session, int index) {
    const Vocabulary& words = Words();
    // Only the fault competition receives the session's fault. PracticeResults is checked
    // separately against session.fault below.
    const bool faultHere = session.faultCompetition == index;
    const Fault fault = faultHere ? session.fault : Fault::None;
    const GameKind kind = plan.kind;

    // The type is drawn by frequency even for a practice, whose start line shows PRACTICE instead.
    const CompetitionKind& type = [&]() -> const CompetitionKind& {
        std::vector<int> weights;
        for (const auto& c : words.competitions) weights.push_back(c.frequency);
        return words.competitions[R().Weighted(weights)];
    }();
    static const std::array<int, 8> kSingleLengths = {10, 15, 20, 30, 45, 60, 90, 120};
    static const std::array<int, 5> kCupLengths = {15, 20, 30, 45, 60};
    static const std::array<int, 7> kNetworkLengths = {15, 20, 30, 45, 60, 90, 120};
    // Cups last 15 to 60 minutes, network games 15 to 120 and the rest 10 to 120.
    const int length = kind == GameKind::Cup ? R().Pick(kCupLengths)
                       : IsNetwork(kind)     ? R().Pick(kNetworkLengths)
                                             : R().Pick(kSingleLengths);

    const std::int64_t start = state_.clock;
    StartLine(kind, start, R().Pick(words.lakes), type, length, fault == Fault::UnknownToken,
              fault == Fault::BadTimestamp && session.badStampAt == 1);

    if (plan.teamPlayStarts) {
        teamPlayName_ = R().Pick(words.teamPlayNames);
        TeamPlayMarker(true, start, 0);  // the program writes it as soon as it sees the start
    }

    int played = length;
    switch (plan.ending) {
        // For example, an aborted 10-minute game ends after 0 to 5 minutes, and an aborted
        // 15-minute game after 0 to 7.
        case Ending::Aborted: played = R().Int(0, std::max(1, length / 2)); break;
        // Needs a length of at least 2 minutes. Only cups are accelerated, and cups last at least
        // 15.
        case Ending::Accelerated: played = R().Int(1, length - 1); break;
        // A practice runs 2 to 240 minutes, leaning towards short ones.
        case Ending::PracticeEnded: played = R().Low(2, 240); break;
        case Ending::Cut: played = R().Int(0, length); break;
        case Ending::Finished: break;
    }

    std::vector<Entrant> entrants;
    if (kind == GameKind::Practice) {
        entrants.push_back(MakeEntrant(state_.community.local, true));
    } else if (IsNetwork(kind)) {
        // The game that starts team play is always a clan game. Other network games have a 30%
        // chance of being one.
        entrants = NetworkEntrants(plan.teamPlayStarts || R().Percent(30));
        // Joins and leaves fall in the first half of the played time, so they come before the
        // ending line.
        Joins(entrants, start, played);
    } else {
        entrants = ComputerEntrants();
    }

    switch (plan.ending) {
        case Ending::Aborted:
            out_ << "Competition aborted (" << played << " min)";
            out_.End();
            break;
        case Ending::PracticeEnded:
            out_ << "Practice ended (" << played << " min)";
            out_.End();
            if (session.fault == Fault::PracticeResults && index + 1 == static_cast<int>(session.competitions.size())) {
                // A practice catch may include any species, whatever type was drawn.
                Catches(entrants.front(), type, true);
                Results(kind, type, entrants, Fault::None);
            }
            break;
        case Ending::Accelerated:
            out_ << "Competition accelerated... (" << played << " min)";
            out_.End();
            for (auto& e : entrants) Catches(e, type, false);
            Results(kind, type, entrants, fault);
            break;
        case Ending::Finished:
            for (auto& e : entrants) Catches(e, type, false);
            Results(kind, type, entrants, fault);
            break;
        case Ending::Cut: break;
    }
    // A cut competition leaves the clock at the cut, with no gap after it, because the session
    // ends there.
    state_.clock = start + played + (plan.ending == Ending::Cut ? 0 : R().Int(1, 4));

    // An end marker is written only when a team play was started, so no name can be missing from
    // it.
    if (plan.teamPlayEnds && !teamPlayName_.empty()) {
        state_.clock += R().Int(0, 3);
        TeamPlayMarker(false, state_.clock, R().Int(0, 59));
        teamPlayName_.clear();
        state_.clock += 1;  // the marker's seconds are behind us before the game writes again
    }
    // After a cup that was not aborted, the next difficulty may be announced: 8% medium, otherwise
    // 4% hard.
    if (kind == GameKind::Cup && plan.ending != Ending::Aborted) {
        if (R().Percent(8)) {
            out_ << "Medium cup is open!";
            out_.End();
        } else if (R().Percent(4)) {
            out_ << "Hard cup is open!";
            out_.End();
        }
    }
    if (R().Percent(4)) out_.Blank();
}

// Writes the current teamPlayName_, so a start marker needs the name set first, and an end marker
// needs it not yet cleared.
void Generator::TeamPlayMarker(bool start, std::int64_t when, int seconds) {
    out_.Blank();  // the program writes the marker with a line end before and after it
    out_ << (start ? "New teamplay started [" : "Teamplay ended [") << teamPlayName_ << "] [";
    out_.Time(when, seconds);
    out_ << ']';
    out_.End();
}

Entrant Generator::MakeEntrant(const Person& person, bool local) {
    Entrant e;
    e.person = &person;
    e.name = person.name;
    e.local = local;
    // Regulars now and then play without their clan tag.
    if (!person.clan.empty() && !R().Percent(12)) e.clanShown = person.clan;
    if (!e.clanShown.empty()) {
        e.shown = '[' + e.clanShown + ']';
        if (person.spacedTag) e.shown += ' ';
    }
    e.shown += person.name;
    // For clan KPK, name Tero, no space and country FI, the shown name is "[KPK]Tero [FI]".
    if (!person.country.empty()) e.shown += " [" + person.country + ']';
    return e;
}

std::vector<Entrant> Generator::NetworkEntrants(bool clanGame) {
    const auto& regulars = state_.community.regulars;
    std::vector<std::size_t> pool(regulars.size());
    for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = i;
    if (clanGame) {  // a clan evening: mostly players with a tag
        // Moves the clan members to the front, keeping their order, so the count below marks
        // exactly where the clanless players begin.
        std::stable_partition(pool.begin(), pool.end(), [&](std::size_t i) { return !regulars[i].clan.empty(); });
        const auto clanned = static_cast<std::size_t>(
            std::count_if(regulars.begin(), regulars.end(), [](const Person& p) { return !p.clan.empty(); }));
        // Clan members and clanless players are shuffled separately, so a clan game draws all its
        // players from the clans first.
        std::vector<std::size_t> head(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(clanned));
        std::vector<std::size_t> tail(pool.begin() + static_cast<std::ptrdiff_t>(clanned), pool.end());
        R().Shuffle(head);
        R().Shuffle(tail);
        pool = head;
        pool.insert(pool.end(), tail.begin(), tail.end());
    } else {
        R().Shuffle(pool);
    }
    // There are at least 28 regulars, so 2 to 11 opponents always fit in the pool.
    const auto others = static_cast<std::size_t>(R().Int(2, 11));
    std::vector<Entrant> entrants;
    // The local player is put first. Results relies on this to give the guaranteed fish to the
    // local player.
    entrants.push_back(MakeEntrant(state_.community.local, true));
    for (std::size_t i = 0; i < others && i < pool.size(); ++i) entrants.push_back(MakeEntrant(regulars[pool[i]], false));
    return entrants;
}

// The local player plus 3 to 9 computer opponents with distinct names. These opponents have no
// Person and never show tags.
std::vector<Entrant> Generator::ComputerEntrants() {
    std::vector<std::string> names = Words().computerNames;
    R().Shuffle(names);
    std::vector<Entrant> entrants;
    entrants.push_back(MakeEntrant(state_.community.local, true));
    const int others = R().Int(3, 9);
    for (int i = 0; i < others; ++i) {
        Entrant e;
        e.person = nullptr;
        e.name = names[static_cast<std::size_t>(i)];
        e.shown = e.name;
        entrants.push_back(std::move(e));
    }
    return entrants;
}

void Generator::Joins(const std::vector<Entrant>& entrants, std::int64_t start, int playedMinutes) {
    // Late comers who then play, and a few who leave again.
    const int joins = R().Int(0, 3);
    const int leaves = R().Low(0, 2);
    std::vector<std::int64_t> times;
    // Each join or leave gets a time in the first half of the played minutes. The times are
    // sorted, so they increase line by line, and every join comes before every leave.
    for (int i = 0; i < joins + leaves; ++i) times.push_back(start + R().Int(0, std::max(0, playedMinutes / 2)));
    std::sort(times.begin(), times.end());
    std::size_t t = 0;
    for (int i = 0; i < joins; ++i) {
        // Picks a non-local entrant, which needs at least two entrants. The same entrant may be
        // picked for more than one join.
        const Entrant& e = entrants[1 + R().Index(entrants.size() - 1)];
        // Join lines show the clan tag without a space and never show a country.
        out_ << "<-- " << (e.clanShown.empty() ? e.name : '[' + e.clanShown + ']' + e.name) << " joined the game";
        if (R().Percent(90)) {
            out_ << " (ip: ";
            // 60% of IPs are 10.0.0.x. Of the rest, half are 192.168.x.x and half are other
            // four-part addresses.
            if (R().Percent(60))
                out_ << "10.0.0." << R().Int(2, 254);
            else if (R().Percent(50))
                out_ << "192.168." << R().Int(0, 2) << '.' << R().Int(2, 254);
            else
                out_ << R().Int(62, 95) << '.' << R().Int(0, 255) << '.' << R().Int(0, 255) << '.' << R().Int(1, 254);
            out_ << ')';
        }
        out_ << ". [";
        out_.Time(times[t++]);
        out_ << ']';
        out_.End();
    }
    for (int i = 0; i < leaves; ++i) {  // mostly people who then have no result
        const auto& regulars = state_.community.regulars;
        // Up to three redraws try to find a regular who is not in the game. After the third, the
        // pick stands even if that regular is playing.
        const Person* p = &regulars[R().Index(regulars.size())];
        for (int attempt = 0; attempt < 3; ++attempt) {
            const bool playing = std::any_of(entrants.begin(), entrants.end(), [&](const Entrant& e) { return e.person == p; });
            if (!playing) break;
            p = &regulars[R().Index(regulars.size())];
        }
        out_ << "<-- " << p->name << " left the game. [";
        out_.Time(times[t++]);
        out_ << ']';
        out_.End();
    }
}

// Replaces the entrant's catch. Each species appears at most once, and none appears that the type
// does not count.
void Generator::Catches(Entrant& entrant, const CompetitionKind& type, bool practice) {
    const Vocabulary& words = Words();
    std::vector<std::size_t> allowed;
    if (type.species.empty() || practice) {
        for (std::size_t i = 0; i < words.species.size(); ++i) allowed.push_back(i);
    } else {
        for (auto name : type.species) allowed.push_back(words.SpeciesIndex(name));
    }
    static const std::array<int, 6> kSpeciesCountWeights = {8, 15, 25, 25, 17, 10};
    // The number of species is 0 to 5, most often 2 or 3.
    int kinds = static_cast<int>(R().Weighted(kSpeciesCountWeights));
    // A type that allows fewer than four species catches nothing 15% of the time, and otherwise 1
    // to all of the allowed species.
    if (allowed.size() < 4) kinds = R().Percent(15) ? 0 : R().Int(1, static_cast<int>(allowed.size()));
    kinds = std::min(kinds, static_cast<int>(allowed.size()));

    entrant.catches.clear();
    for (int k = 0; k < kinds; ++k) {  // species drawn by how common they are, each once
        std::vector<int> weights;
        for (std::size_t i : allowed) weights.push_back(words.species[i].frequency);
        const std::size_t pick = R().Weighted(weights);
        const Species& s = words.species[allowed[pick]];
        // The number of fish leans low. The biggest fish is drawn first, and each further fish
        // weighs between minGrams and the biggest, so none is bigger.
        Catch c{allowed[pick], R().Low(1, s.maxCount), 0, 0};
        c.biggest = R().Low(s.minGrams, s.maxGrams);
        c.total = c.biggest;
        // Example: 3 perch with the biggest at 500 g gives a total of 500 plus two draws in [20,
        // 500].
        for (int n = 1; n < c.count; ++n) c.total += R().Low(s.minGrams, c.biggest);
        entrant.catches.push_back(c);
        // Removing the picked species leaves it out of the next draws, so each species is caught
        // only once.
        allowed.erase(allowed.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

// Draws until it finds a nickname that no entrant uses. The nickname list is longer than any
// game's list of entrants.
std::string Generator::StrangerName(const std::vector<Entrant>& entrants) {
    const auto& names = Words().nicknames;
    for (;;) {
        const std::string& name = R().Pick(names);
        const bool taken = std::any_of(entrants.begin(), entrants.end(), [&](const Entrant& e) { return e.name == name; });
        if (!taken) return name;
    }
}

void Generator::SpeciesLines(const Entrant& entrant) {
    const Vocabulary& words = Words();
    for (const Catch& c : entrant.catches) {
        out_ << words.species[c.species].name << words.countLabel << c.count << " Yhteispaino: " << c.total
             << " (Suurin: " << c.biggest << " g)";
        out_.End();
    }
}

void Generator::Results(GameKind kind, const CompetitionKind& type, std::vector<Entrant>& entrants, Fault fault) {
    const Vocabulary& words = Words();
    // The local player is never disqualified. Others are disqualified 3% of the time in network
    // games and 1% otherwise.
    for (Entrant& e : entrants) e.disqualified = !e.local && R().Percent(IsNetwork(kind) ? 3 : 1);
    // Somebody who is not disqualified always catches something, so there is a biggest fish.
    const bool anyFish = std::any_of(entrants.begin(), entrants.end(),
                                     [](const Entrant& e) { return !e.disqualified && !e.catches.empty(); });
    // If no eligible entrant caught anything, or the duplicate fault has no own catch to repeat,
    // the first entrant (the local player) gets one fish. The fish is a perch, or the type's first
    // species.
    if (!anyFish || (fault == Fault::DuplicateSpecies && entrants.front().catches.empty())) {
        const std::size_t s = type.species.empty() ? words.SpeciesIndex("ahven") : words.SpeciesIndex(type.species.front());
        const int grams = R().Int(words.species[s].minGrams, words.species[s].maxGrams);
        entrants.front().catches.push_back({s, 1, grams, grams});
    }

    // The results line carries what the places go by: grams, or a number of fish or species in
    // the count competitions (equal numbers are told apart by the weight, which the line does not show).
    for (Entrant& e : entrants) {
        std::int64_t total = 0, count = 0, biggest = 0;
        for (const Catch& c : e.catches) {
            total += c.total;
            // Only a type with ruffeCounted false (QUANTITY) leaves ruffe out of the number of
            // fish. Its weight still counts in the total.
            if (type.ruffeCounted || words.species[c.species].name != "kiiski") count += c.count;
            biggest = std::max<std::int64_t>(biggest, c.biggest);
        }
        const auto species = static_cast<std::int64_t>(e.catches.size());
        switch (type.ranking) {
            case Ranking::Weight:
                e.value = total;
                e.rankKey = total;
                break;
            case Ranking::Count:
                e.value = count;
                // The number of fish dominates and the weight breaks ties: 12 fish at 3400 g gives
                // 1200003400, which beats 12 fish at 3000 g.
                e.rankKey = count * 100000000 + total;
                break;
            case Ranking::Biggest:
                e.value = biggest;
                e.rankKey = biggest;
                break;
            case Ranking::SpeciesCount:
                e.value = species;
                e.rankKey = species * 100000000 + total;
                break;
        }
    }
    // Disqualified entrants go last, and the rest are ordered by rankKey, highest first. The sort
    // is stable, so on a tie the earlier entrant, often the local player, stays ahead.
    std::stable_sort(entrants.begin(), entrants.end(), [](const Entrant& a, const Entrant& b) {
        if (a.disqualified != b.disqualified) return b.disqualified;
        return a.rankKey > b.rankKey;
    });

    auto resultLine = [&](std::size_t i) {
        const Entrant& e = entrants[i];
        if (e.local) out_ << '*';
        // The place is the position after sorting. The unit " g" is written whatever the ranking.
        out_ << static_cast<int>(i + 1) << ". " << e.shown << ' ' << e.value << " g";
        if (e.disqualified) out_ << " (disq)";
        out_.End();
    };

    // The fault repeats one random result line above the header.
    if (fault == Fault::ResultBeforeHeader) resultLine(R().Index(entrants.size()));
    out_ << "Competition finished. Results:";
    out_.End();
    for (std::size_t i = 0; i < entrants.size(); ++i) resultLine(i);

    // Individual results: the own catch first, then the others in the order of places.
    const auto local = std::find_if(entrants.begin(), entrants.end(), [](const Entrant& e) { return e.local; });
    out_ << "Omat kalat:";
    out_.End();
    SpeciesLines(*local);
    if (fault == Fault::DuplicateSpecies) {
        // Repeats the first own species with one more fish and more weight. The block at the top
        // ensures that this catch exists.
        Catch again = local->catches.front();
        again.count += 1;
        again.total += again.biggest / 2 + 1;
        out_ << words.species[again.species].name << words.countLabel << again.count << " Yhteispaino: " << again.total
             << " (Suurin: " << again.biggest << " g)";
        out_.End();
    }
    // Network games always list everyone. Other games list everyone 70% of the time, and otherwise
    // only the own catch.
    const bool everyone = IsNetwork(kind) || R().Percent(70);
    // Without the fault, this index is past the end, so no stranger is written.
    const std::size_t strangerAfter = fault == Fault::UnknownHeaderPlayer ? R().Index(entrants.size()) : entrants.size();
    for (std::size_t i = 0; i < entrants.size(); ++i) {
        const Entrant& e = entrants[i];
        if (!e.local && everyone) {
            // 12% of names carry the shown clan tag, 10% have a "<-" prefix, and the rest are
            // plain.
            const int style = R().Int(0, 99);
            if (style < 12 && !e.clanShown.empty())
                out_ << '[' << e.clanShown << ']' << e.name;
            else if (style >= 90)
                out_ << "<-" << e.name;
            else
                out_ << e.name;
            out_ << ':';
            out_.End();
            SpeciesLines(e);
        }
        if (i == strangerAfter) {
            out_ << StrangerName(entrants) << ':';
            out_.End();
            const Species& s = words.species[words.SpeciesIndex("ahven")];
            const int grams = R().Int(s.minGrams, s.maxGrams);
            out_ << s.name << words.countLabel << 1 << " Yhteispaino: " << grams << " (Suurin: " << grams << " g)";
            out_.End();
        }
    }

    // The biggest single fish among eligible entrants, in place order. Ties keep the first one
    // found because the comparison is strict.
    const Entrant* winner = nullptr;
    const Catch* fish = nullptr;
    for (const Entrant& e : entrants) {
        if (e.disqualified) continue;
        for (const Catch& c : e.catches)
            if (!fish || c.biggest > fish->biggest) {
                fish = &c;
                winner = &e;
            }
    }
    out_ << "Isoin kala:";
    out_.End();
    if (winner) {
        out_ << (R().Percent(60) ? winner->name : winner->shown) << ' ' << words.species[fish->species].name << ' '
             << fish->biggest << " g";
        out_.End();
    }
}

Generator::LoneGame Generator::LoneNetworkCompetition() {
    const Vocabulary& words = Words();
    const GameKind kind = R().Percent(50) ? GameKind::LanClient : GameKind::LanServer;
    // 70% of the time NORMAL; otherwise a uniform pick among all kinds, ignoring their
    // frequencies.
    const CompetitionKind& type = words.competitions[R().Percent(70) ? 0 : R().Index(words.competitions.size())];
    // 15 to 60 minutes in steps of five. LoneNetworkGame derives the chat count from this.
    const int length = R().Int(3, 12) * 5;
    const std::int64_t start = state_.clock;
    StartLine(kind, start, R().Pick(words.lakes), type, length, false, false);
    LoneGame game;
    // Recorded right after the start line, so the start burst is exactly that line.
    game.startEnd = out_.Text().size();
    game.start = start;
    game.length = length;
    std::vector<Entrant> entrants = NetworkEntrants(R().Percent(50));
    for (const Entrant& e : entrants) game.players.push_back(e.name);
    // At least one join and one leave line, which the continue runs must also handle.
    const Entrant& late = entrants.back();
    out_ << "<-- " << late.name << " joined the game (ip: 10.0.0." << R().Int(2, 254) << "). [";
    out_.Time(start + 1);
    out_ << ']';
    out_.End();
    Joins(entrants, start + 1, length);
    out_ << "<-- " << StrangerName(entrants) << " left the game. [";
    out_.Time(start + length / 2 + 1);
    out_ << ']';
    out_.End();
    // Everything after this offset is the results section.
    game.playEnd = out_.Text().size();
    for (auto& e : entrants) Catches(e, type, false);
    Results(kind, type, entrants, Fault::None);
    return game;
}

// Lines of the chat log: "[dd.mm.yyyy hh:mm] Name: text", at increasing times from `from` to `to`.
std::string Generator::ChatLines(const std::vector<std::string>& players, std::int64_t from, std::int64_t to,
                                 int count) {
    static const std::vector<std::string> kSayings = ToCp1252List({
        "Moi kaikki!", "Onnea matkaan!", "Missä ahvenet tänään on?", "Nyt tärppää!", "Iso hauki karkasi...",
        "Kairaa syvemmälle, siellä on särkiä", "Kuka ottaa vielä yhden kisan?", "Hyvä kala!", "gg",
        "Jää on tänään liukas", "Nähdään huomenna samaan aikaan", "Mato loppui :(", "Ei yhtään kalaa vielä",
        "Kiitos kisasta!", "Lahnaparvi rannan lähellä", "Tiimi kasaan, tänään voitetaan"});
    std::string text;
    Output out(text, options_.crlf);
    std::vector<std::int64_t> times;
    // The offsets are uniform within [from, to] and then sorted, so the lines never go back in
    // time. Several lines can share a minute.
    for (int i = 0; i < count; ++i) times.push_back(R().Int(0, static_cast<int>(std::max<std::int64_t>(0, to - from))));
    std::sort(times.begin(), times.end());
    for (const std::int64_t offset : times) {
        out << '[';
        out.Time(from + offset);
        out << "] " << R().Pick(players) << ": " << R().Pick(kSayings);
        out.End();
    }
    return text;
}

}  // namespace

// Either fills the text to at least targetBytes with whole sessions, or writes the given number of
// sessions. With sessions at 0 and no size, the text stays empty.
std::string GenerateLog(const LogGenOptions& options) {
    std::string text;
    Generator generator(options.seed, text, options);
    if (options.targetBytes > 0) {
        // Reserves the target plus 1 MiB, capped at 4 GiB, so the last session usually fits
        // without reallocating.
        text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(options.targetBytes + (1u << 20), 1ull << 32)));
        while (text.size() < options.targetBytes) {
            const std::size_t mark = text.size();
            // Saved so the session that reaches the target can be made again from the same draws.
            const Generator::State before = generator.CurrentState();
            generator.Session(false);
            // The regenerated session draws the same plan up to the open changes, so it is usually
            // the same session without its exit. If it comes out shorter and misses the target,
            // the loop goes on.
            if (options.lastSessionOpen && text.size() >= options.targetBytes) {
                // This is the last session: make it again, still running. Should it now fall short
                // of the target, it stays as a session that the game never closed, and more follow.
                text.resize(mark);
                generator.CurrentState() = before;
                generator.Session(true);
            }
        }
    } else {
        // Only the last of the counted sessions is left open.
        for (int i = 0; i < options.sessions; ++i) generator.Session(options.lastSessionOpen && i + 1 == options.sessions);
    }
    // Removes exactly one line end, and only if the text ends with one.
    if (options.unterminatedLastLine) {
        const std::string_view eol = options.crlf ? "\r\n" : "\n";
        if (text.size() >= eol.size() && std::string_view(text).substr(text.size() - eol.size()) == eol)
            text.resize(text.size() - eol.size());
    }
    return text;
}

namespace {

// Where a lone network game is played: at a given time by the players of a log, the game
// told apart from the others by its number; or, without that, some eighty years after the sessions
// that GenerateLog makes with the same seed (later than any log of a few hundred megabytes).
struct LiveGame {
    std::int64_t start;
    std::uint64_t number;
};

// The Generator is built from the log seed, so the players are that log's community. A live game
// then moves the clock to its start and reseeds from the seed and the game number. Either way, a
// given seed and number always give the same game.
NetworkGameBursts LoneNetworkGame(std::uint64_t seed, std::optional<LiveGame> live, bool crlf) {
    std::string text;
    LogGenOptions options;
    options.seed = seed;
    options.crlf = crlf;
    Generator generator(seed, text, options);
    Generator::State& state = generator.CurrentState();
    if (live) {
        state.clock = live->start;
        // The game number enters the new seed, so every game of a live session differs while
        // staying reproducible.
        state.random = Random(seed * 1'000'003u + live->number + 1);
    } else {
        // Moves 80 times 365 days ahead, leap days ignored.
        state.clock += 80LL * 365 * 1440;
    }
    const Generator::LoneGame game = generator.LoneNetworkCompetition();
    NetworkGameBursts bursts;
    // The three bursts split the text at the recorded offsets, so together they rebuild the
    // competition exactly.
    bursts.start = text.substr(0, game.startEnd);
    bursts.play = text.substr(game.startEnd, game.playEnd - game.startEnd);
    bursts.results = text.substr(game.playEnd);
    bursts.endMinutes = game.start + game.length;
    // Lengths of 15 to 60 minutes give one to four chat lines: 45 minutes gives 3.
    const int chatLines = static_cast<int>(game.length / 15);  // one to four, by the length of the game
    bursts.chat = generator.ChatLines(game.players, game.start, bursts.endMinutes, chatLines);
    return bursts;
}

}  // namespace

std::string GenerateNetworkCompetition(std::uint64_t seed, bool crlf) {
    const NetworkGameBursts game = LoneNetworkGame(seed, std::nullopt, crlf);
    // The chat is left out; only the game log text is appended to OUT.
    return game.start + game.play + game.results;
}

NetworkGameBursts GenerateNetworkGame(std::uint64_t logSeed, std::uint64_t gameNumber, std::int64_t startMinutes,
                                      bool crlf) {
    return LoneNetworkGame(logSeed, LiveGame{startMinutes, gameNumber}, crlf);
}

// Always shows the last version in the vocabulary, with no seconds.
std::string SessionStartLine(std::int64_t minutes, bool crlf) {
    std::string text;
    Output out(text, crlf);
    out << "---------- NEW GAME STARTS (v" << Words().versions.back() << ") [";
    out.Time(minutes);
    out << "] ----------";
    out.End();
    return text;
}

// The play time is end minus start, and the stamp is endMinutes.
std::string GameExitLine(std::int64_t startMinutes, std::int64_t endMinutes, int competitions, bool crlf) {
    std::string text;
    Output out(text, crlf);
    out << "GAME EXIT. Play time: " << static_cast<int>(endMinutes - startMinutes)
        << " min. Total competitions: " << competitions << " [";
    out.Time(endMinutes);
    out << ']';
    out.End();
    return text;
}

// The Generator's log text is discarded. The chat lines come from the same community and the same
// starting clock as the log of this seed.
std::string GenerateChatLog(const LogGenOptions& options, int lines) {
    std::string unused;
    Generator generator(options.seed, unused, options);
    const Community& people = generator.People();
    std::vector<std::string> players = {people.local.name};
    for (const Person& regular : people.regulars) players.push_back(regular.name);
    // For example, 30 lines cover the 300 minutes after the log's first evening start.
    const std::int64_t from = generator.CurrentState().clock;
    // About one line every ten minutes of the evenings the log covers.
    return generator.ChatLines(players, from, from + static_cast<std::int64_t>(lines) * 10, lines);
}

// Exposes the internal calendar to CommandLine and LiveSession.
std::int64_t MinutesOf(int year, int month, int day, int hour, int minute) {
    return FromCivil(year, month, day, hour, minute);
}

}  // namespace norvalo::loggen
