#include "log/parse/LogGrammar.h"

#include <array>
#include <cstdint>
#include <vector>

#include "base/AppLog.h"
#include "log/model/LogException.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
// The expressions exactly as the game's lines require them; all case-insensitive, whole line.
constexpr const wchar_t* kPatternTexts[] = {
    LR"(-{10,}+\s+?NEW\s+?GAME\s+?STARTS\s+?\(v(.*?)\)\s*?\[([\d\.,: ]+)\]\s*?-{10,}+)",
    LR"(new\s*?(.*?)\s*?competition\s+?started:\s*?(.+?)\.?\s*?\((.+?)\)\s*?\[([\d\.,: ]+)\])",
    LR"(Practice\s+?ended\s*?\((\d{1,10})\s*?min\))",
    LR"(Competition\s+?aborted\s*?\((\d{1,10})\s*?min\))",
    LR"(Competition\s+?accelerated\.{1,5}\s*?\((\d{1,10})\s*?min\))",
    LR"(Competition\s+?finished\.\s*?Results:)",
    LR"(\s*?(\*?)(\d{1,3})\.\s*(.+?)\s*?(\d{1,10})\s*?g\s*?(\(disq\))?)",
    LR"(\s*(.+)\s*:)",
    LR"(\s*([\. \w\d-]+?)\s+?Lukumäärä:\s*?(\d{1,5})\s+?Yhteispaino:\s*?(\d{1,10})\s+?\(Suurin:\s*?(\d{1,10})\s*?g\))",
    LR"(\s*(.+)\s+([\. \w]+?)\s+(\d{1,10})\s*g)",
    LR"(GAME\s+?EXIT\.\s*?Play\s+?time:\s*?(\d{1,10})\s*?min\.\s*?Total\s+?competitions:\s*?(\d{1,10})\s*?\[([\d\.,: ]+)\])",
    LR"(<?--?>?\s+?(.*?)\s+?(joined|left)\s+?the\s+?game(\s*?\(ip\:\s*?\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\))?\.?\s*?\[([\d\.,: ]+)\])",
    LR"(New\s*?teamplay\s*?started\s*?\[(.*?)\]\s*?\[(\d{1,2}\.\d{1,2}\.\d{4}\s+?\d{1,2}\:\d{1,2}\:\d{1,2})\])",
    LR"(TeamPlay\s*?ended\s*?\[(.*?)\]\s*?\[(\d{1,2}\.\d{1,2}\.\d{4}\s+?\d{1,2}\:\d{1,2}\:\d{1,2})\])",
};
static_assert(std::size(kPatternTexts) == static_cast<size_t>(LinePattern::Count));

constexpr auto kFlags = boost::regex_constants::perl | boost::regex_constants::icase;

// What the first and the last character of a line must be for each expression to match it in
// full, read off the expressions above (case-insensitive letters; an empty text: any character).
// Lines arrive trimmed, so no expression's leading or trailing \s can stand at either end; most
// lines are then ruled out without running the matcher, which keeps a run fast.
struct LineEnds {
    const wchar_t* first;
    const wchar_t* last;
};
constexpr LineEnds kLineEnds[] = {
    {L"-", L"-"},                       // session start
    {L"nN", L"]"},                      // competition start
    {L"pP", L")"},                      // practice end
    {L"cC", L")"},                      // aborted
    {L"cC", L")"},                      // accelerated
    {L"cC", L":"},                      // results header
    {L"*0123456789", L"gG)"},           // result line
    {L"", L":"},                        // individual results header
    {L"", L")"},                        // species line
    {L"", L"gG"},                       // biggest fish line
    {L"gG", L"]"},                      // session end
    {L"<-", L"]"},                      // join or leave
    {L"nN", L"]"},                      // team play start marker
    {L"tT", L"]"},                      // team play end marker
};
static_assert(std::size(kLineEnds) == static_cast<size_t>(LinePattern::Count));

bool OneOf(wchar_t c, const wchar_t* allowed) {
    if (!*allowed) return true;
    for (; *allowed; ++allowed)
        if (*allowed == c) return true;
    return false;
}

// The table above as one bit a pattern for each character of the code page, first and last:
// every line meets this check several times.
struct EndBits {
    std::array<std::uint16_t, 256> first{};
    std::array<std::uint16_t, 256> last{};
    std::uint16_t anyFirst = 0;  // patterns that take any first character
    std::uint16_t anyLast = 0;
};
static_assert(static_cast<size_t>(LinePattern::Count) <= 16);

const EndBits& LineEndBits() {
    static const EndBits bits = [] {
        EndBits table;
        for (size_t pattern = 0; pattern < std::size(kLineEnds); ++pattern) {
            const auto bit = static_cast<std::uint16_t>(1u << pattern);
            if (!*kLineEnds[pattern].first) table.anyFirst |= bit;
            if (!*kLineEnds[pattern].last) table.anyLast |= bit;
            for (wchar_t c = 0; c < 256; ++c) {
                if (OneOf(c, kLineEnds[pattern].first)) table.first[c] |= bit;
                if (OneOf(c, kLineEnds[pattern].last)) table.last[c] |= bit;
            }
        }
        return table;
    }();
    return bits;
}

// The patterns whose first and last characters `line` can have, one bit a pattern.
unsigned PatternsByEnds(std::wstring_view line) {
    if (line.empty() || IsTrimSpace(line.front()) || IsTrimSpace(line.back())) return ~0u;  // untrimmed: let the matcher decide
    const EndBits& bits = LineEndBits();
    const auto Bits = [](const std::array<std::uint16_t, 256>& table, std::uint16_t any, wchar_t c) {
        return c >= 0 && c < 256 ? table[static_cast<size_t>(c)] : any;
    };
    return Bits(bits.first, bits.anyFirst, line.front()) & Bits(bits.last, bits.anyLast, line.back());
}

bool EndsCanMatch(LinePattern pattern, std::wstring_view line) {
    return (PatternsByEnds(line) >> static_cast<unsigned>(pattern)) & 1u;
}

// Words every match of each expression contains, read off the expressions above (lower case; the
// expressions compare letters through ToLowerChar, as LiteralAt does). A line without one of them
// cannot match, and most lines that pass the check of their ends fail this one without the matcher:
// a competition start line looks like a team play start marker at both ends.
constexpr std::wstring_view kRequiredWords[][4] = {
    {L"new", L"game", L"starts", L"(v"},                 // session start
    {L"new", L"competition", L"started:", {}},           // competition start
    {L"practice", L"ended", L"min)", {}},                // practice end
    {L"competition", L"aborted", L"min)", {}},           // aborted
    {L"competition", L"accelerated", L"min)", {}},       // accelerated
    {L"competition", L"finished.", L"results:", {}},     // results header
    {},                                                  // result line
    {},                                                  // individual results header
    {L"lukumäärä:", L"yhteispaino:", L"(suurin:", {}},   // species line
    {},                                                  // biggest fish line
    {L"game", L"exit.", L"competitions:", L"time:"},     // session end
    {L"the", L"game", {}, {}},                           // join or leave
    {L"new", L"teamplay", L"started", {}},               // team play start marker
    {L"teamplay", L"ended", {}, {}},                     // team play end marker
};
static_assert(std::size(kRequiredWords) == static_cast<size_t>(LinePattern::Count));

bool ContainsIgnoreCase(std::wstring_view line, std::wstring_view lowerWord) {
    if (lowerWord.size() > line.size()) return false;
    for (size_t start = 0; start + lowerWord.size() <= line.size(); ++start) {
        size_t i = 0;
        while (i < lowerWord.size() &&
               (line[start + i] == lowerWord[i] || ToLowerChar(line[start + i]) == lowerWord[i]))
            ++i;
        if (i == lowerWord.size()) return true;
    }
    return false;
}

bool LacksRequiredWord(LinePattern pattern, std::wstring_view line) {
    for (const std::wstring_view word : kRequiredWords[static_cast<size_t>(pattern)])
        if (!word.empty() && !ContainsIgnoreCase(line, word)) return true;
    return false;
}

template <typename Results>
std::wstring TrimmedGroup(const Results& match, int index) {
    if (index >= static_cast<int>(match.size()) || !match[index].matched) return {};
    return Trim(match[index].str());
}

template <typename Results>
bool MatchWhole(const std::wstring& text, Results& results, const CLogRegex& regex) {
    try {
        return boost::regex_match(text, results, regex);
    } catch (const std::runtime_error& error) {
        // Boost gives up on pathological backtracking; such a line is no line of the game's.
        CAppLog::GetInstance().PrintWarning(L"%s - %s: \"%s\"\n", std::wstring(L"SK2 LOG"),
                                            std::wstring(L"Line too complex to match"), text.substr(0, 200));
        return false;
    }
}

// Splits like strtok: runs of "/" are one separator, leading and trailing ones make no field.
// Fields are trimmed views of `text`; `count` may exceed the room, which only the count then tells.
template <size_t N>
size_t SplitFields(std::wstring_view text, std::array<std::wstring_view, N>& fields) {
    size_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == L'/') ++pos;
        if (pos >= text.size()) break;
        const size_t end = std::min(text.find(L'/', pos), text.size());
        if (count < N) fields[count] = TrimView(text.substr(pos, end - pos));
        ++count;
        pos = end;
    }
    return count;
}

Season SeasonOfMonth(int month) {
    if (month >= 9 && month <= 12) return Season::Autumn;
    if (month == 1 || month == 2) return Season::Winter;
    return Season::Spring;
}

TimeOfDay TimeOfDayOf(int hour, int minute) {
    if (hour >= 8 && hour <= 11) return TimeOfDay::Morning;
    if (hour >= 12 && hour <= 15) return TimeOfDay::Day;
    if (hour >= 16 && hour <= 18) return minute < 30 ? TimeOfDay::Evening : TimeOfDay::Night;
    return TimeOfDay::Night;
}
}  // namespace

CLogGrammar::CLogGrammar()
    : timestamp_(LR"((\d{1,2})\.(\d{1,2})\.(\d{1,4}) (\d{1,2}):(\d{1,2}))", kFlags),
      gameDateTime_(LR"((\d{1,2})\.(\d{1,2})\.?\s+?(\d{1,2}):(\d{1,2}))", kFlags) {
    for (size_t i = 0; i < patterns_.size(); ++i) patterns_[i].assign(kPatternTexts[i], kFlags);
}

bool CLogGrammar::MatchAnyWay(LinePattern pattern, const std::wstring& line) {
    // The groups are gathered in the spare set and kept only on success: a line that does not
    // match leaves the groups of the last successful match as they were. A shortcut that answers
    // Match sets every group; on other answers the spare set is left to be overwritten.
    GroupSpans& groups = groupSets_[1 - current_];
    Shortcut outcome = Shortcut::Unsure;
    if (shortcutsEnabled_) {
        outcome = DecidedAhead(pattern, line, groups);
        if (outcome == Shortcut::Unsure) outcome = DecideWithoutExpression(pattern, line, traits_, groups);
    } else if (!EndsCanMatch(pattern, line)) {
        outcome = Shortcut::NoMatch;
    }
    if (outcome == Shortcut::NoMatch) return false;
    if (outcome == Shortcut::Unsure) {
        if (!MatchWhole(line, match_, patterns_[static_cast<size_t>(pattern)])) return false;
        groups = {};
        for (size_t i = 0; i < groups.size() && i < match_.size(); ++i)
            if (match_[i].matched)
                groups[i] = {static_cast<size_t>(match_[i].first - line.begin()), static_cast<size_t>(match_[i].length()), true};
    }
    current_ = 1 - current_;
    matchedLine_ = &line;
    return true;
}

Shortcut CLogGrammar::DecideWithoutExpression(LinePattern pattern, std::wstring_view line,
                                              const CWordRegexTraits& traits, GroupSpans& groups) {
    if (!EndsCanMatch(pattern, line)) return Shortcut::NoMatch;
    return DecideByShortcut(pattern, line, traits, groups);
}

Shortcut CLogGrammar::DecideByShortcut(LinePattern pattern, std::wstring_view line, const CWordRegexTraits& traits,
                                       GroupSpans& groups) {
    Shortcut outcome = Shortcut::Unsure;
    switch (pattern) {
        case LinePattern::SpeciesLine: outcome = MatchSpeciesLine(line, traits, groups); break;
        case LinePattern::ResultLine: outcome = MatchResultLine(line, groups); break;
        case LinePattern::IndividualHeader: outcome = MatchIndividualHeader(line, groups); break;
        case LinePattern::BiggestFishLine: outcome = MatchBiggestFishLine(line, traits, groups); break;
        case LinePattern::ResultsHeader: outcome = MatchResultsHeader(line, groups); break;
        case LinePattern::JoinOrLeave: outcome = MatchJoinOrLeave(line, groups); break;
        case LinePattern::CompetitionStart: outcome = MatchCompetitionStart(line, groups); break;
        case LinePattern::SessionStart: outcome = MatchSessionStart(line, groups); break;
        case LinePattern::SessionEnd: outcome = MatchSessionEnd(line, groups); break;
        default: break;
    }
    if (outcome == Shortcut::Unsure && LacksRequiredWord(pattern, line)) outcome = Shortcut::NoMatch;
    return outcome;
}

void CLogGrammar::DecideAhead(std::wstring_view line, const CWordRegexTraits& traits, LineFacts& facts) {
    facts.Clear();
    if (line.size() > LineFacts::kLongestLine) return;  // the facts' spans cannot hold its groups
    constexpr unsigned kAll = (1u << static_cast<unsigned>(LinePattern::Count)) - 1;
    const unsigned candidates = PatternsByEnds(line) & kAll;
    // The patterns the ends rule out are decided at once; the others by their shortcuts.
    facts.decided = static_cast<std::uint16_t>(~candidates & kAll);
    GroupSpans groups;
    for (unsigned pattern = 0; pattern < static_cast<unsigned>(LinePattern::Count); ++pattern) {
        if (!((candidates >> pattern) & 1u)) continue;
        const Shortcut outcome = DecideByShortcut(static_cast<LinePattern>(pattern), line, traits, groups);
        const auto bit = static_cast<std::uint16_t>(1u << pattern);
        if (outcome == Shortcut::NoMatch) {
            facts.decided |= bit;
        } else if (outcome == Shortcut::Match && facts.matchCount < facts.matches.size()) {
            facts.matches[facts.matchCount++].Store(static_cast<std::uint8_t>(pattern), groups);
            facts.decided |= bit;
            facts.matched |= bit;
        }
    }
}

void CLogGrammar::UseFacts(const std::wstring& line, const LineFacts* facts) {
    facts_ = facts;
    factsLine_ = facts ? &line : nullptr;
    factsData_ = line.data();
    factsSize_ = line.size();
}

Shortcut CLogGrammar::DecidedAhead(LinePattern pattern, const std::wstring& line, GroupSpans& groups) const {
    if (!facts_ || &line != factsLine_ || line.data() != factsData_ || line.size() != factsSize_) return Shortcut::Unsure;
    const auto bit = static_cast<std::uint16_t>(1u << static_cast<unsigned>(pattern));
    if (!(facts_->decided & bit)) return Shortcut::Unsure;
    if (!(facts_->matched & bit)) return Shortcut::NoMatch;
    for (std::uint8_t i = 0; i < facts_->matchCount; ++i)
        if (facts_->matches[i].pattern == static_cast<std::uint8_t>(pattern)) {
            facts_->matches[i].Load(groups);
            return Shortcut::Match;
        }
    return Shortcut::Unsure;
}

std::wstring_view CLogGrammar::GroupView(int index) const {
    const GroupSpans& groups = groupSets_[current_];
    if (!matchedLine_ || index < 0 || index >= static_cast<int>(groups.size()) || !groups[index].matched) return {};
    std::wstring_view group = std::wstring_view(*matchedLine_).substr(groups[index].offset, groups[index].length);
    // TrimView, here where the compiler sees it: the parser reads several groups of every line.
    while (!group.empty() && IsTrimSpace(group.front())) group.remove_prefix(1);
    while (!group.empty() && IsTrimSpace(group.back())) group.remove_suffix(1);
    return group;
}

// The numbers of a timestamp-like text: from the shortcut, or from the expression when the shortcut
// is off or unsure. False when the text does not have the form.
template <size_t N, typename MatchFn>
bool CLogGrammar::ReadNumbers(const std::wstring& text, MatchFn shortcut, const CLogRegex& regex,
                              std::array<int, N>& numbers) {
    const auto outcome = shortcutsEnabled_ ? shortcut(text, numbers) : Shortcut::Unsure;
    if (outcome != Shortcut::Unsure) return outcome == Shortcut::Match;
    if (!MatchWhole(text, partMatch_, regex)) return false;
    for (size_t i = 0; i < N; ++i) numbers[i] = ScanInt(TrimmedGroup(partMatch_, static_cast<int>(i) + 1));
    return true;
}

DateTime CLogGrammar::ParseTimestamp(std::wstring_view text) {
    std::array<int, 5> parts{};  // day, month, year, hour, minute
    if (ReadNumbers(Trim(text), MatchTimestamp, timestamp_, parts))
        if (const auto value = DateTime::FromParts(parts[2], parts[1], parts[0], parts[3], parts[4])) return *value;
    throw CLogException(L"Virheellinen aika");
}

DateTime CLogGrammar::ParseGameDateTime(std::wstring_view text, int currentYear) {
    std::array<int, 4> parts{};  // day, month, hour, minute
    if (ReadNumbers(Trim(text), MatchGameDateTime, gameDateTime_, parts))
        if (const auto value = DateTime::FromParts(currentYear, parts[1], parts[0], parts[2], parts[3])) return *value;
    throw CLogException(L"Virheellinen päivämäärä/aika pelin tiedoissa");
}

StartData CLogGrammar::ParseStartData(GameType gameType, std::wstring_view text, int currentYear) {
    std::array<std::wstring_view, 5> fields;
    if (SplitFields(text, fields) != fields.size()) throw CLogException(L"Virheelliset pelin tiedot. Väärä kenttien lukumäärä");
    StartData data;
    switch (gameType) {
        case GameType::Practice:
            data.season = ParseSeason(fields[1]);
            data.timeOfDay = ParseTimeOfDay(fields[2]);
            data.competitionType = CompetitionType::Normal;
            break;
        case GameType::SinglePlayer:
            data.minutes = ScanInt(fields[0]);
            data.season = ParseSeason(fields[1]);
            data.timeOfDay = ParseTimeOfDay(fields[2]);
            data.competitionType = ParseCompetitionType(fields[3]);
            break;
        case GameType::Cup:
        case GameType::LanClient:
        case GameType::LanServer:
            data.gameDateTime = ParseGameDateTime(fields[0], currentYear);
            data.season = SeasonOfMonth(data.gameDateTime.month);
            data.timeOfDay = TimeOfDayOf(data.gameDateTime.hour, data.gameDateTime.minute);
            data.minutes = ScanInt(fields[1]);
            data.difficulty = ParseDifficulty(fields[2]);
            data.competitionType = ParseCompetitionType(fields[3]);
            break;
        case GameType::Unknown:
            break;
    }
    data.iceType = ParseIceType(fields[4]);
    return data;
}

std::int32_t ScanInt(std::wstring_view text) { return static_cast<std::int32_t>(ScanUnsigned(text)); }

std::uint32_t ScanUnsigned(std::wstring_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsTrimSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) negative = text[pos++] == L'-';
    std::uint32_t value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos)
        value = value * 10u + static_cast<std::uint32_t>(text[pos] - L'0');
    return negative ? 0u - value : value;
}

std::wstring_view StripArrow(std::wstring_view text) {
    while (!text.empty() && IsTrimSpace(text.front())) text.remove_prefix(1);
    // Compared a character at a time: a library compare call costs more than the two characters.
    if (text.size() >= 2 && text[0] == L'<' && text[1] == L'-') {
        text.remove_prefix(2);
        while (!text.empty() && IsTrimSpace(text.front())) text.remove_prefix(1);
    }
    return text;
}

PlayerNameParts SplitPlayerName(std::wstring_view text) {
    PlayerNameParts parts;
    SplitPlayerName(text, parts);
    return parts;
}

// Works on views of the text (this runs for every result line) and fills the caller's strings,
// which keep their room from line to line.
void SplitPlayerName(std::wstring_view text, PlayerNameParts& parts) {
    std::wstring_view name = StripArrow(text);
    while (!name.empty() && IsTrimSpace(name.back())) name.remove_suffix(1);

    std::wstring_view clanTag;
    bool leadingTag = false;
    if (name.size() > 1 && name.front() == L'[' && name.find(L']') != std::wstring_view::npos) {
        leadingTag = true;
        size_t close = name.find(L']');
        if (close + 1 < name.size() && name[close + 1] == L']') ++close;
        clanTag = TrimView(name.substr(1, close - 1));
        name = TrimView(name.substr(close + 1));
    }
    std::wstring_view countryTag;
    bool trailingTag = false;
    if (!name.empty() && name.back() == L']' && name.find(L'[') != std::wstring_view::npos) {
        trailingTag = true;
        size_t open = name.rfind(L'[');
        if (open > 0 && name[open - 1] == L'[') --open;
        countryTag = TrimView(name.substr(open + 1, name.size() - 1 - (open + 1)));
        name = TrimView(name.substr(0, open));
    }

    parts.clanTag.assign(clanTag);
    parts.name.assign(name);
    parts.countryTag.assign(countryTag);
    if (name.empty()) {
        if (!parts.clanTag.empty()) {
            parts.name = L"[" + parts.clanTag + L"]";
            parts.clanTag.clear();
        } else if (!parts.countryTag.empty()) {
            parts.name = L"[" + parts.countryTag + L"]";
            parts.countryTag.clear();
        }
    }
    if (leadingTag && clanTag.empty()) parts.name = L"[]" + parts.name;
    if (trailingTag && countryTag.empty()) parts.name += L"[]";
    if (const std::wstring_view stripped = StripArrow(parts.name); stripped.size() != parts.name.size())
        parts.name.erase(0, parts.name.size() - stripped.size());
}

std::wstring AddressFromGroup(std::wstring_view group) {
    const std::wstring_view trimmed = TrimView(group);
    const size_t firstDigit = trimmed.find_first_of(L"0123456789");
    if (trimmed.empty() || firstDigit == std::wstring_view::npos) return {};
    return std::wstring(trimmed.substr(firstDigit, trimmed.size() - 1 - firstDigit));
}

// Both run on every line: the lengths rule out nearly all lines before any comparison.
bool IsCupAnnouncement(std::wstring_view line) {
    constexpr std::wstring_view kMedium = L"Medium cup is open!";
    constexpr std::wstring_view kHard = L"Hard cup is open!";
    return (line.size() == kMedium.size() && EqualsIgnoreCase(line, kMedium)) ||
           (line.size() == kHard.size() && EqualsIgnoreCase(line, kHard));
}

bool IsBiggestFishHeader(std::wstring_view line) {
    constexpr std::wstring_view kHeader = L"Isoin kala:";
    return line.size() == kHeader.size() && EqualsIgnoreCase(line, kHeader);
}

}  // namespace norvalo
