// Tests of the game log generator. Most of them read the generated log back with an independent
// reader: the game's line patterns (as std::regex) driven by the order in which the program's
// strict parser accepts lines, plus plausibility checks of the content.
#include "CommandLine.h"
#include "LiveSession.h"
#include "LogGenerator.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using norvalo::loggen::GenerateLog;
using norvalo::loggen::GenerateNetworkCompetition;
using norvalo::loggen::GenerateNetworkGame;
using norvalo::loggen::MinutesOf;
using norvalo::loggen::NetworkGameBursts;
using norvalo::loggen::LogGenOptions;

// ---------------------------------------------------------------------------------------------
// Text helpers for Windows-1252 bytes.

std::string_view Trim(std::string_view s) {
    // Only space, tab, CR and LF count as blank; every other byte stays, including those above
    // 0x7F. An all-blank view comes back empty.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Lowers ASCII capitals and the bytes 0xC0 to 0xDE except 0xD7 by adding 0x20 to each; every other
// byte is copied. The reader uses it to compare names, header words and whole lines without regard
// to case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // The byte is widened as unsigned so that values above 0x7F compare as 0x80 to 0xFF and
        // not as negative numbers; for example 0xC4 becomes 0xE4, while 0xD7 stays.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
    }
    return out;
}

// Raises only ASCII a to z and leaves bytes above 0x7F as they are; the game types and tokens
// compared through it are plain ASCII.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return out;
}

// Splits at LF only, so a CR before it stays at the line's end for the caller. Text after the last
// LF becomes a final line, a log ending in LF yields no empty last entry, and an empty log yields
// no lines.
std::vector<std::string_view> SplitLines(std::string_view log) {
    std::vector<std::string_view> lines;
    while (!log.empty()) {
        const auto end = log.find('\n');
        lines.push_back(log.substr(0, end));
        if (end == std::string_view::npos) break;
        log.remove_prefix(end + 1);
    }
    return lines;
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    // Counts hits that do not overlap, because the search resumes after the end of each hit: "aa"
    // in "aaaa" counts 2. The comparison is case-sensitive.
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// The game's line patterns, matched case-insensitively against whole trimmed lines. std::regex
// has no possessive quantifiers, and its \w knows no letters above ASCII, so "{10,}+" becomes
// "{10,}" and the Finnish letters are added to the classes that use \w.

std::regex Pattern(std::string text) {
    // Drops the '+' that stands five bytes after the start of each "{10,}+"; the search resumes at
    // the same place, which now holds "{10,}" and no longer matches.
    for (auto at = text.find("{10,}+"); at != std::string::npos; at = text.find("{10,}+", at))
        text.erase(at + 5, 1);
    // Each \w in these patterns stands inside a bracketed class, so the bytes inserted after it
    // join that class; the search resumes just after the escape it has handled.
    for (auto at = text.find("\\w"); at != std::string::npos; at = text.find("\\w", at + 2))
        text.insert(at + 2, "\xE4\xF6\xE5\xC4\xD6\xC5");
    // ECMAScript syntax with icase, so every pattern matches whatever the letter case of the line.
    return std::regex(text, std::regex::ECMAScript | std::regex::icase);
}

// Compiled once through Lines(). Each pattern is used with regex_match, so it must cover the whole
// trimmed line, and its numbered groups are read with Group().
struct Grammar {
    // Group 1 is the version text and group 2 the timestamp, which Stamp then checks against the
    // minute format, so a stamp with seconds fits this pattern but is still reported.
    std::regex sessionStart = Pattern(R"(-{10,}+\s+?NEW\s+?GAME\s+?STARTS\s+?\(v(.*?)\)\s*?\[([\d\.,: ]+)\]\s*?-{10,}+)");
    // Groups: 1 the game type between "new" and "competition", 2 the lake, 3 the slash-separated
    // data in parentheses, 4 the timestamp. A full stop after the lake is optional.
    std::regex competitionStart =
        Pattern(R"(new\s*?(.*?)\s*?competition\s+?started:\s*?(.+?)\.?\s*?\((.+?)\)\s*?\[([\d\.,: ]+)\])");
    std::regex practiceEnd = Pattern(R"(Practice\s+?ended\s*?\((\d{1,10})\s*?min\))");
    std::regex aborted = Pattern(R"(Competition\s+?aborted\s*?\((\d{1,10})\s*?min\))");
    std::regex accelerated = Pattern(R"(Competition\s+?accelerated\.{1,5}\s*?\((\d{1,10})\s*?min\))");
    std::regex resultsHeader = Pattern(R"(Competition\s+?finished\.\s*?Results:)");
    // Groups: 1 the '*' of the local player, 2 the place, 3 the name with any tags, 4 the value, 5
    // "(disq)". For "*1. [ABC]Pekka [FI] 512 g" they are "*", "1", "[ABC]Pekka [FI]", "512" and
    // empty.
    std::regex result = Pattern(R"(\s*?(\*?)(\d{1,3})\.\s*(.+?)\s*?(\d{1,10})\s*?g\s*?(\(disq\))?)");
    // Fits any line that ends in a colon, the results header too, which is why each state tries
    // its more specific patterns first.
    std::regex header = Pattern(R"(\s*(.+)\s*:)");
    // The species name comes first, then the count, the total grams and the biggest fish's grams
    // as groups 2 to 4; the name class allows dots, spaces, word characters, digits and hyphens.
    std::regex species = Pattern(R"(\s*([\. \w\d-]+?)\s+?Lukum)"
                                 "\xE4\xE4r\xE4"
                                 R"(:\s*?(\d{1,5})\s+?Yhteispaino:\s*?(\d{1,10})\s+?\(Suurin:\s*?(\d{1,10})\s*?g\))");
    // Groups: 1 the player, 2 the species, 3 the grams; "Pekka ahven 230 g" gives "Pekka", "ahven"
    // and "230".
    std::regex biggestFish = Pattern(R"(\s*(.+)\s+([\. \w]+?)\s+(\d{1,10})\s*g)");
    // Groups: 1 the play time, 2 the number of competitions, which the reader compares with the
    // starts it saw in the session, 3 the timestamp.
    std::regex sessionEnd = Pattern(
        R"(GAME\s+?EXIT\.\s*?Play\s+?time:\s*?(\d{1,10})\s*?min\.\s*?Total\s+?competitions:\s*?(\d{1,10})\s*?\[([\d\.,: ]+)\])");
    // An arrow made of an optional '<', one or two dashes and an optional '>', then the player,
    // joined or left, an optional IPv4 address as group 3 and the timestamp as group 4.
    std::regex joinLeave = Pattern(
        R"(<?--?>?\s+?(.*?)\s+?(joined|left)\s+?the\s+?game(\s*?\(ip\:\s*?\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\))?\.?\s*?\[([\d\.,: ]+)\])");
    // Team play markers carry some text in brackets, then a stamp with seconds, which Stamp checks
    // with markerTime.
    std::regex teamPlayStart = Pattern(
        R"(New\s*?teamplay\s*?started\s*?\[(.*?)\]\s*?\[(\d{1,2}\.\d{1,2}\.\d{4}\s+?\d{1,2}\:\d{1,2}\:\d{1,2})\])");
    std::regex teamPlayEnd = Pattern(
        R"(TeamPlay\s*?ended\s*?\[(.*?)\]\s*?\[(\d{1,2}\.\d{1,2}\.\d{4}\s+?\d{1,2}\:\d{1,2}\:\d{1,2})\])");
    // Day, month, year, hour and minute, without seconds; it is also used with regex_search to
    // find the stamp inside a chat line.
    std::regex timestamp = Pattern(R"((\d{1,2})\.(\d{1,2})\.(\d{1,4}) (\d{1,2}):(\d{1,2}))");
    std::regex markerTime = Pattern(R"((\d{1,2})\.(\d{1,2})\.(\d{4})\s+(\d{1,2}):(\d{1,2}):(\d{1,2}))");
    // The date field of cup and network games: day, month, an optional dot, then hour and minute,
    // as in "3.2. 20:15".
    std::regex gameDate = Pattern(R"((\d{1,2})\.(\d{1,2})\.?\s+?(\d{1,2}):(\d{1,2}))");
};

// A function-local static: the patterns are compiled on first use and then shared by every reader
// and test.
const Grammar& Lines() {
    static const Grammar grammar;
    return grammar;
}

// Matches the whole span of the view's bytes, so the view need not end in a NUL.
bool Match(std::string_view line, const std::regex& pattern, std::cmatch& m) {
    return std::regex_match(line.data(), line.data() + line.size(), m, pattern);
}

// The group's text trimmed of blanks; a group that took part in no match gives an empty string.
std::string Group(const std::cmatch& m, int i) { return std::string(Trim(std::string_view(m[i].first, m[i].second - m[i].first))); }

// Player names with a clan tag before and a country tag after, as the program splits them.
struct Name {
    std::string clan, name, country;
};

// Removes one leading "<-", which arrow-marked headers carry, together with the blanks around it.
std::string_view StripArrow(std::string_view s) {
    s = Trim(s);
    if (s.substr(0, 2) == "<-") s = Trim(s.substr(2));
    return s;
}

// Splits "[ABC]Pekka [FI]" into clan "ABC", name "Pekka" and country "FI". A name that is only a
// tag, such as "[ABC]", keeps the tag as its name and has no clan, and an empty tag, as in
// "[]Pekka", stays in the name.
Name SplitName(std::string_view text) {
    std::string rest(StripArrow(text));
    Name n;
    bool leading = false, trailing = false;
    // A leading tag needs a '[' first and a ']' somewhere after it; without a ']' the bracket
    // stays part of the name.
    if (rest.size() > 1 && rest.front() == '[' && rest.find(']') != std::string::npos) {
        leading = true;
        auto close = rest.find(']');
        // For "[[X]]Pekka" the first ']' is at 3 and another follows, so the tag ends at 4, the
        // clan is "[X]" and the rest is "Pekka".
        const auto end = close + 1 < rest.size() && rest[close + 1] == ']' ? close + 1 : close;
        n.clan = std::string(Trim(std::string_view(rest).substr(1, end - 1)));
        rest = std::string(Trim(std::string_view(rest).substr(end + 1)));
    }
    // A trailing tag needs the text to end in ']' with a '[' before it; rfind takes the last '['.
    if (!rest.empty() && rest.back() == ']' && rest.find('[') != std::string::npos) {
        trailing = true;
        auto open = rest.rfind('[');
        // A doubled "[[" opens the tag one byte earlier: "Pekka [[FI]]" gives the country "[FI]".
        if (open > 0 && rest[open - 1] == '[') --open;
        n.country = std::string(Trim(std::string_view(rest).substr(open + 1, rest.size() - open - 2)));
        rest = std::string(Trim(std::string_view(rest).substr(0, open)));
    }
    // Noted before the empty tags are written back, since the steps just below clear a tag that is
    // not empty.
    const bool clanEmpty = n.clan.empty(), countryEmpty = n.country.empty();
    // When only a tag was there, the tag itself becomes the name; if there were both, the clan
    // becomes the name and the country stays.
    if (rest.empty() && !n.clan.empty()) {
        rest = '[' + n.clan + ']';
        n.clan.clear();
    } else if (rest.empty() && !n.country.empty()) {
        rest = '[' + n.country + ']';
        n.country.clear();
    }
    // Empty tags are written back into the name, so "[]Pekka" keeps the name "[]Pekka" and no
    // clan.
    if (leading && clanEmpty) rest = "[]" + rest;
    if (trailing && countryEmpty) rest += "[]";
    // The arrow is stripped once more because removing a leading tag can leave an arrow at the
    // front.
    n.name = std::string(StripArrow(rest));
    return n;
}

// ---------------------------------------------------------------------------------------------
// Reading a log back.

enum class Problem {
    Grammar,             // a line that does not fit where it stands
    ResultBeforeHeader,  // a result line before "Competition finished. Results:"
    ExitWithoutSession,
    OutsideSession,   // a competition start outside a session
    PracticeResults,  // results after "Practice ended"
    UnknownPlayer,    // individual results of someone not in the results
    DuplicateSpecies,
    BadTimestamp,
    UnknownToken,
    Implausible,  // time running backwards, a catch that does not add up, ...
    ResultValue,  // a results line that does not show what the competition type ranks by
};

// Text for failure messages; the final return is reached only for a value outside the enumerators.
const char* ProblemName(Problem p) {
    switch (p) {
        case Problem::Grammar: return "line out of place";
        case Problem::ResultBeforeHeader: return "result line before the results header";
        case Problem::ExitWithoutSession: return "GAME EXIT without session";
        case Problem::OutsideSession: return "competition start outside a session";
        case Problem::PracticeResults: return "results after practice";
        case Problem::UnknownPlayer: return "individual results of an unknown player";
        case Problem::DuplicateSpecies: return "duplicate species";
        case Problem::BadTimestamp: return "bad timestamp";
        case Problem::UnknownToken: return "unknown token";
        case Problem::Implausible: return "implausible";
        case Problem::ResultValue: return "result value not what the type ranks by";
    }
    return "";
}

// What one read of a log found: every problem with its line and session, the tokens seen in each
// field, and counters that the tests use to check that a log holds each kind of line.
struct Scan {
    struct Finding {
        int line;
        // The number of sessions started when the problem was reported, so 0 means before the
        // first session.
        int session;
        Problem problem;
        std::string text;
    };
    std::vector<Finding> problems;

    std::set<std::string> gameTypes, competitionTypes, seasons, timesOfDay, difficulties, ices;
    // Keyed by the lowercased name without tags; the set holds true for a result with a clan tag
    // and false for one without, so a size of 2 means both forms appeared.
    std::map<std::string, std::set<bool>> tagSeen;  // player -> appeared with / without a clan tag
    int lines = 0, blank = 0, sessions = 0, exits = 0, competitions = 0, finished = 0, aborted = 0,
        accelerated = 0, practiceEnded = 0, results = 0, localResults = 0, disqualified = 0, speciesLines = 0,
        ownHeaders = 0, arrowHeaders = 0, taggedHeaders = 0, biggestFish = 0, joins = 0, joinsWithAddress = 0,
        leaves = 0, teamPlayStarts = 0, teamPlayEnds = 0, mediumCups = 0, hardCups = 0, lakesWithFullStop = 0,
        inTeamPlay = 0;

    // The distinct sessions with at least one problem, used to judge how often faults occur.
    std::set<int> SessionsWithProblems() const {
        std::set<int> s;
        for (const auto& f : problems) s.insert(f.session);
        return s;
    }
    // Only the distinct kinds; how often each one occurred is lost.
    std::set<Problem> Kinds() const {
        std::set<Problem> s;
        for (const auto& f : problems) s.insert(f.problem);
        return s;
    }
    // Lists at most the first max problems, 8 by default, one per line, for assertion messages.
    std::string Describe(std::size_t max = 8) const {
        std::ostringstream out;
        for (std::size_t i = 0; i < problems.size() && i < max; ++i)
            out << "line " << problems[i].line << ": " << ProblemName(problems[i].problem) << ": " << problems[i].text
                << "\n";
        return out.str();
    }
};

// Follows the states in which the program's strict parser takes each kind of line, and checks
// what a real log would show besides: known tokens, valid and increasing times, catches that add
// up, headers and the biggest fish naming players of the results.
class LogReader {
public:
    // Line numbers start at 1. The state and the scan are members and carry from line to line, so
    // ReadLog gives each log a new reader.
    Scan Read(std::string_view log) {
        int number = 0;
        for (std::string_view raw : SplitLines(log)) {
            ++number;
            // Only a CR right before the LF is taken as part of the line end.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            // A CR left inside the line is reported, and the line is still read, trimmed.
            if (raw.find('\r') != std::string_view::npos) Report(number, Problem::Grammar, raw);
            Line(number, Trim(raw));
        }
        return scan_;
    }

private:
    // Outside: before a session or after its exit. Competition: waiting for a start. Practice:
    // waiting for "Practice ended". LookAhead: right after any other start, where an abort,
    // another start, team play markers or a cup's acceleration may come. Running: until the
    // results header. Results, Header, Species and Biggest follow the results block's order.
    enum class State { Outside, Competition, Practice, LookAhead, Running, Results, Header, Species, Biggest };

    // What one player's result line and species lines show, so that the number on the results line
    // can be compared with the catch.
    struct Result {
        bool local = false;
        bool listed = false;     // its individual results were written
        bool duplicate = false;  // a species twice: the catch is not known
        long long value = 0;     // the number on the results line
        // Sums over the player's species lines: the fish, the fish without "kiiski", the grams,
        // and the largest of the biggest fish.
        long long fish = 0, fishButRuffe = 0, grams = 0, biggest = 0;
        std::set<std::string> species;
    };

    // What the results line of a competition type shows, from the player's species lines: the
    // number of fish in the count competitions (ruffe left out of the plain one), the number of
    // species, the biggest fish, or the grams of the catch. None when the lines cannot tell (the
    // three or five biggest fish are not in the log one by one).
    static std::optional<long long> ExpectedValue(const std::string& type, const Result& r) {
        static const std::set<std::string> kFishCounts = {
            "ALLSPECIESQUANTITY", "ONLYSILVERBREAMQUANTITY", "ONLYRUFFEQUANTITY", "ONLYPERCHQUANTITY",
            "ONLYTROUTQUANTITY",  "CARPFAMILYFISHQUANTITY",  "ONLYBURBOTQUANTITY"};
        static const std::set<std::string> kBiggest = {"BIGGESTFISH", "BIGGESTPIKE", "BIGGESTZANDER",
                                                       "BIGGESTCARPFAMILYFISH"};
        // There is also none for an empty type, which practice and unknown starts leave.
        if (type.empty() || type == "THREEBIGGESTFISH" || type == "FIVEBIGGESTFISH") return std::nullopt;
        // Plain QUANTITY ranks by fish without "kiiski"; in the hand-written case with 3 fish of
        // another species the expected value is 3, not the 512 grams.
        if (type == "QUANTITY") return r.fishButRuffe;
        if (kFishCounts.count(type)) return r.fish;
        if (type == "MOSTSPECIES") return static_cast<long long>(r.species.size());
        if (kBiggest.count(type)) return r.biggest;
        // Every other type ranks by grams, NORMAL among them and the ONLY types that are not
        // counts.
        return r.grams;
    }

    // Runs when the line after "Isoin kala:" closes a competition. Players without listed species
    // lines, and players with a species twice, are skipped because their catch is not known.
    void CheckResultValues(int line) {
        for (const auto& [key, r] : results_) {
            if (!r.listed || r.duplicate) continue;
            const auto expected = ExpectedValue(competitionType_, r);
            // For QUANTITY with "*1. Pekka 512 g" and own lines of 3 fish, expected is 3, so 512
            // is reported.
            if (expected && *expected != r.value)
                Report(line, Problem::ResultValue,
                       competitionType_ + " " + key + ": " + std::to_string(r.value) + " for " +
                           std::to_string(*expected));
        }
    }

    // The problem is filed under the number of sessions started so far.
    void Report(int line, Problem p, std::string_view text) {
        scan_.problems.push_back({line, scan_.sessions, p, std::string(text)});
    }

    // Timestamps: valid dates that never go backwards.
    void Stamp(int line, std::string_view text, bool withSeconds = false) {
        std::cmatch m;
        const bool ok = Match(text, withSeconds ? Lines().markerTime : Lines().timestamp, m);
        if (!ok) {
            Report(line, Problem::BadTimestamp, text);
            return;
        }
        const int day = std::stoi(m[1]), month = std::stoi(m[2]), year = std::stoi(m[3]), hour = std::stoi(m[4]),
                  minute = std::stoi(m[5]);
        // Month lengths, with 29 for February, so the day check is the same in every year.
        static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (year < 1900 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 ||
            (withSeconds && std::stoi(m[6]) > 59)) {
            Report(line, Problem::BadTimestamp, text);
            return;
        }
        // A key that grows with time: the factors 13, 32, 24 and 60 each leave room for the
        // largest month, day, hour and minute. 12.03.2011 20:14 gives
        // ((((2011·13+3)·32+12)·24+20)·60)+14 = 1,204,826,174. Seconds do not enter it.
        const long long value = ((((year * 13LL + month) * 32 + day) * 24 + hour) * 60) + minute;
        // Equal stamps pass and only a step back is reported; the new stamp is kept either way,
        // and later stamps are compared with it.
        if (value < lastTime_) Report(line, Problem::Implausible, "time goes back: " + std::string(text));
        lastTime_ = value;
    }

    // Upper-cases the trimmed token and compares it with each listed token; a hit is added to
    // seen, so the scan records which tokens a log used, and a miss records nothing.
    bool Known(std::string_view token, std::initializer_list<const char*> tokens, std::set<std::string>& seen) {
        const std::string upper = Upper(Trim(token));
        for (const char* t : tokens)
            if (upper == t) {
                seen.insert(upper);
                return true;
            }
        return false;
    }

    // Counts the start, checks the lake and the stamp, splits the data into fields and checks them
    // by game type. competitionType_ ends up set only for a known start that is not practice, and
    // CheckResultValues later ranks by it.
    void CompetitionStart(int line, const std::cmatch& m) {
        ++scan_.competitions;
        ++sessionCompetitions_;
        const std::string type = Upper(Group(m, 1));
        const std::string lake = Group(m, 2);
        const std::string_view whole(m[0].first, m[0].second - m[0].first);
        if (lake.empty()) Report(line, Problem::Grammar, whole);
        // The text before the first '(' ends in '.' when the lake was written with a full stop, as
        // in "started: Lammi. (".
        const auto beforeData = Trim(whole.substr(0, whole.find('(')));
        if (!beforeData.empty() && beforeData.back() == '.') ++scan_.lakesWithFullStop;
        Stamp(line, Group(m, 4));

        std::vector<std::string> fields;
        std::string data = Group(m, 3);
        // Splits on '/' and drops empty fields: "3.2. 20:15/60/HARD/NORMAL/NORMAL ICE" gives five
        // fields. The bound reaches data.size() so that the text after the last slash is taken; at
        // then becomes size + 1 and the loop ends.
        for (std::size_t at = 0; at <= data.size();) {
            const auto slash = std::min(data.find('/', at), data.size());
            const auto field = Trim(std::string_view(data).substr(at, slash - at));
            if (!field.empty()) fields.emplace_back(field);
            at = slash + 1;
        }
        // Set before the checks, so the states that follow know the game type even after a start
        // reported as unknown; the competition type stays cleared until the start proves known.
        gameType_ = type;
        competitionType_.clear();
        // Exactly five fields are needed before any field is read by index.
        if (!Known(type, {"PRACTICE", "SINGLE PLAYER", "CUP", "LAN CLIENT", "LAN SERVER"}, scan_.gameTypes) ||
            fields.size() != 5) {
            Report(line, Problem::UnknownToken, whole);
            return;
        }
        static const std::initializer_list<const char*> kCompetitionTypes = {
            "NORMAL", "QUANTITY", "ALLSPECIES", "ALLSPECIESQUANTITY", "BIGGESTFISH", "MOSTSPECIES",
            "ONLYSILVERBREAM", "ONLYSILVERBREAMQUANTITY", "ONLYRUFFE", "ONLYRUFFEQUANTITY", "ONLYPERCH",
            "ONLYPERCHQUANTITY", "ONLYTROUT", "ONLYTROUTQUANTITY", "ONLYPIKE", "BIGGESTPIKE", "ONLYZANDER",
            "BIGGESTZANDER", "CARPFAMILYFISH", "CARPFAMILYFISHQUANTITY", "BIGGESTCARPFAMILYFISH",
            "THREEBIGGESTFISH", "FIVEBIGGESTFISH", "ONLYBURBOT", "ONLYBURBOTQUANTITY", "PRACTICE"};
        // Spaces, tabs and commas are dropped, so "ONLY PERCH" is compared as "ONLYPERCH".
        std::string competitionType;
        for (char c : fields[3])
            if (c != ' ' && c != '\t' && c != ',') competitionType += c;
        // Each later check is written Known(...) && known, so every field is still looked at and
        // recorded in its set after an earlier one failed.
        bool known = Known(fields[4], {"NORMAL ICE", "SLIPPERY ICE"}, scan_.ices);
        const bool numeric = !fields[1].empty() && fields[1].find_first_not_of("0123456789") == std::string::npos;
        // Practice and single player games give the season and the time of day in fields 1 and 2;
        // single player also needs digits in field 0 and a listed competition type.
        if (type == "PRACTICE" || type == "SINGLE PLAYER") {
            known = Known(fields[1], {"AUTUMN", "WINTER", "SPRING"}, scan_.seasons) && known;
            known = Known(fields[2], {"MORNING", "DAY", "AFTERNOON", "EVENING", "NIGHT"}, scan_.timesOfDay) && known;
            if (type == "SINGLE PLAYER") {
                known = Known(competitionType, kCompetitionTypes, scan_.competitionTypes) && known;
                if (fields[0].find_first_not_of("0123456789") != std::string::npos) known = false;
            } else {
                // The result is not used: a practice start with another type is still accepted,
                // and only the type PRACTICE is recorded.
                Known(competitionType, {"PRACTICE"}, scan_.competitionTypes);
            }
        } else {
            // Cup and network games give a date, digits, a difficulty, a competition type other
            // than PRACTICE, and the ice.
            std::cmatch date;
            // "3.2. 20:15" passes with day 3, month 2, hour 20 and minute 15; this field holds no
            // year.
            const bool dateOk = Match(fields[0], Lines().gameDate, date) && std::stoi(date[1]) >= 1 &&
                                std::stoi(date[1]) <= 31 && std::stoi(date[2]) >= 1 && std::stoi(date[2]) <= 12 &&
                                std::stoi(date[3]) <= 23 && std::stoi(date[4]) <= 59;
            known = dateOk && numeric && known;
            known = Known(fields[2], {"EASY", "MEDIUM", "HARD"}, scan_.difficulties) && known;
            known = Known(competitionType, kCompetitionTypes, scan_.competitionTypes) && known &&
                    competitionType != "PRACTICE";
        }
        // Any failure is one UnknownToken for the whole line. For a practice start
        // competitionType_ stays empty, so no result value is checked.
        if (!known) Report(line, Problem::UnknownToken, whole);
        else if (type != "PRACTICE")
            competitionType_ = competitionType;
    }

    // Lines that may come in any state are handled first, in this order: blank lines, cup-open
    // notices, joins and leaves, GAME EXIT, a new session, and team play markers; everything else
    // goes by the state.
    void Line(int line, std::string_view text) {
        const Grammar& g = Lines();
        std::cmatch m;
        ++scan_.lines;
        // Blank lines are counted and never change the state.
        if (text.empty()) {
            ++scan_.blank;
            return;
        }
        const std::string lower = Lower(text);
        // Cup-open notices are only counted, wherever they stand.
        if (lower == "medium cup is open!" || lower == "hard cup is open!") {
            ++(lower[0] == 'm' ? scan_.mediumCups : scan_.hardCups);
            return;
        }
        // A quick test before the three patterns whose text holds "game" in some case.
        const bool mentionsGame = lower.find("game") != std::string::npos;
        if (mentionsGame && Match(text, g.joinLeave, m)) {
            if (Lower(Group(m, 2)) == "joined") {
                ++scan_.joins;
                if (m[3].length() > 0) ++scan_.joinsWithAddress;
            } else {
                ++scan_.leaves;
            }
            Stamp(line, Group(m, 4));
            // Joins and leaves belong after a competition start; before a start or outside a
            // session they are reported.
            if (state_ == State::Outside || state_ == State::Competition)
                Report(line, Problem::Implausible, "join or leave outside a competition");
            return;
        }
        if (mentionsGame && Match(text, g.sessionEnd, m)) {
            // An exit without an open session is reported, but its stamp is still checked and it
            // is counted.
            if (state_ == State::Outside) Report(line, Problem::ExitWithoutSession, text);
            Stamp(line, Group(m, 3));
            // The exit's count of competitions must equal the starts seen since the session began;
            // with one start, "Total competitions: 1" passes.
            if (state_ != State::Outside && std::stoi(Group(m, 2)) != sessionCompetitions_)
                Report(line, Problem::Implausible, "count of competitions: " + std::string(text));
            ++scan_.exits;
            state_ = State::Outside;
            return;
        }
        // A new session may start in any state, which is how a session that ends without GAME EXIT
        // is followed by the next one; the count of competitions restarts at 0.
        if (mentionsGame && Match(text, g.sessionStart, m)) {
            ++scan_.sessions;
            sessionCompetitions_ = 0;
            Stamp(line, Group(m, 2));
            state_ = State::Competition;
            return;
        }
        // A line mentioning "teamplay" that fits neither marker falls through to the state
        // handling.
        if (lower.find("teamplay") != std::string::npos) {
            if (Match(text, g.teamPlayStart, m)) {
                Stamp(line, Group(m, 2), true);
                ++scan_.teamPlayStarts;
                // The program writes it right after the start of the network game that opens the team play.
                const bool network = gameType_ == "LAN CLIENT" || gameType_ == "LAN SERVER";
                // Reported when a team play is already open, when the line does not directly
                // follow a competition start, when that start was not a network game, or when a
                // marker already followed the same start.
                if (teamPlay_ || state_ != State::LookAhead || !network || lookedPastStart_ || lookedPastEnd_)
                    Report(line, Problem::Implausible, "team play start marker out of place");
                lookedPastStart_ = true;
                teamPlay_ = true;
                return;
            }
            if (Match(text, g.teamPlayEnd, m)) {
                Stamp(line, Group(m, 2), true);
                ++scan_.teamPlayEnds;
                if (!teamPlay_) Report(line, Problem::Implausible, "team play end marker without start");
                // After a start, a first end marker is only noted and the state stays LookAhead; a
                // second one moves it to Running.
                if (state_ == State::LookAhead) {
                    if (lookedPastEnd_) state_ = State::Running;
                    lookedPastEnd_ = true;
                }
                // The end closes the team play even when its start was reported missing.
                teamPlay_ = false;
                return;
            }
        }
        InState(line, text);
    }

    // Takes each line that Line did not handle; some states pass the same line on to the next
    // state by calling this again.
    void InState(int line, std::string_view text) {
        const Grammar& g = Lines();
        std::cmatch m;
        switch (state_) {
            // Outside a session, a start line gets its own kind of problem and anything else is
            // out of place.
            case State::Outside:
                if (Match(text, g.competitionStart, m))
                    Report(line, Problem::OutsideSession, text);
                else
                    Report(line, Problem::Grammar, text);
                return;
            // Between competitions only a start is accepted.
            case State::Competition:
                if (!Match(text, g.competitionStart, m)) {
                    Report(line, Problem::Grammar, text);
                    return;
                }
                CompetitionStart(line, m);
                // The flags of one competition are reset here; the team play flag is left as it
                // is, since a team play spans several competitions.
                afterPractice_ = false;
                lookedPastStart_ = lookedPastEnd_ = false;
                // Counts network starts made while a team play is open; adding the bool adds 0 or
                // 1.
                if (gameType_ == "LAN CLIENT" || gameType_ == "LAN SERVER") scan_.inTeamPlay += teamPlay_;
                // Practice waits for its end line; every other game type may still see an abort,
                // another start, markers or an acceleration.
                state_ = gameType_ == "PRACTICE" ? State::Practice : State::LookAhead;
                return;
            case State::Practice:
                if (Match(text, g.practiceEnd, m)) {
                    ++scan_.practiceEnded;
                    afterPractice_ = true;
                    state_ = State::Running;
                } else {
                    Report(line, Problem::Grammar, text);
                }
                return;
            case State::LookAhead:
                // An abort ends the competition without results.
                if (Match(text, g.aborted, m)) {
                    ++scan_.aborted;
                    state_ = State::Competition;
                    return;
                }
                // A new start here ends the previous competition without a line of its own; the
                // start is read again in the Competition state.
                if (Match(text, g.competitionStart, m)) {
                    state_ = State::Competition;
                    InState(line, text);
                    return;
                }
                // Any other line means the competition is under way. Only a cup may have the
                // acceleration line, and only here, as the first line after its start.
                state_ = State::Running;
                if (gameType_ == "CUP" && Match(text, g.accelerated, m)) {
                    ++scan_.accelerated;
                    return;
                }
                InState(line, text);
                return;
            case State::Running:
                // The results header drops the previous competition's results, so names are
                // checked against this competition alone.
                if (Match(text, g.resultsHeader, m)) {
                    if (afterPractice_) Report(line, Problem::PracticeResults, text);
                    results_.clear();
                    hasLocal_ = false;
                    state_ = State::Results;
                } else if (Match(text, g.result, m)) {
                    Report(line, Problem::ResultBeforeHeader, text);
                } else {
                    Report(line, Problem::Grammar, text);
                }
                return;
            case State::Results:
                // Result lines are read until the first other line, which is then read again as a
                // header.
                if (Match(text, g.result, m)) {
                    ResultLine(line, m);
                    return;
                }
                // A first header with no result line before it is reported.
                if (results_.empty()) Report(line, Problem::Grammar, "results without result lines");
                state_ = State::Header;
                InState(line, text);
                return;
            case State::Header:
                if (!Match(text, g.header, m)) {
                    Report(line, Problem::Grammar, text);
                    return;
                }
                HeaderLine(line, Group(m, 1));
                state_ = State::Species;
                return;
            case State::Species:
                // Species lines belong to the header above them; "isoin kala:", compared
                // lowercased, closes the player lists, and another header starts the next player's
                // lines.
                if (Match(text, g.species, m)) {
                    SpeciesLine(line, m);
                } else if (Lower(text) == "isoin kala:") {
                    state_ = State::Biggest;
                } else if (Match(text, g.header, m)) {
                    state_ = State::Header;
                    InState(line, text);
                } else {
                    // A line that fits none of these is reported and not read again, and the state
                    // returns to Competition; in the hand-written case where a start follows
                    // species lines, the lines after it give only Grammar problems.
                    Report(line, Problem::Grammar, "swallowed after species lines: " + std::string(text));
                    state_ = State::Competition;
                }
                return;
            case State::Biggest:
                // The line after "Isoin kala:" closes the competition whatever it holds: it is
                // counted as finished and the result values are checked before the line itself is
                // looked at.
                ++scan_.finished;
                CheckResultValues(line);
                state_ = State::Competition;
                if (Match(text, g.biggestFish, m)) {
                    ++scan_.biggestFish;
                    // The biggest fish must belong to a player in the results: "Pekka ahven 230 g"
                    // finds the key "pekka" of "[ABC]Pekka [FI]".
                    if (!Find(Group(m, 1))) Report(line, Problem::UnknownPlayer, text);
                } else {
                    Report(line, Problem::Grammar, "no biggest fish: " + std::string(text));
                    // Without a biggest fish line, the problem is reported and the line is read
                    // again in the Competition state, for example as a start.
                    InState(line, text);
                }
                return;
        }
    }

    // Results are keyed by the lowercased name without tags. A second line with the same key is
    // reported and overwrites the value, and an empty name is reported too.
    void ResultLine(int line, const std::cmatch& m) {
        ++scan_.results;
        const Name name = SplitName(Group(m, 3));
        const std::string key = Lower(name.name);
        if (name.name.empty() || results_.count(key)) Report(line, Problem::Implausible, "player twice in results");
        Result& r = results_[key];
        r.value = std::stoll(m[4]);
        // At most one '*' per competition.
        if (m[1].length() > 0) {
            ++scan_.localResults;
            if (hasLocal_) Report(line, Problem::Implausible, "two local players");
            hasLocal_ = true;
            r.local = true;
        }
        if (m[5].length() > 0) ++scan_.disqualified;
        // Records whether this appearance had a clan tag.
        scan_.tagSeen[key].insert(!name.clan.empty());
        // The player whose species lines were being read is forgotten, so a later species line
        // needs a new header.
        current_ = nullptr;
    }

    // Tries the header text without its arrow first, then the name without tags; nullptr when
    // neither is a key of the results.
    Result* Find(const std::string& group) {
        auto it = results_.find(Lower(StripArrow(group)));
        if (it == results_.end()) it = results_.find(Lower(SplitName(group).name));
        return it == results_.end() ? nullptr : &it->second;
    }

    void HeaderLine(int line, const std::string& group) {
        current_ = nullptr;
        // "omat kalat" belongs to the player marked '*' in the results; with no such player the
        // header is unknown.
        if (Lower(group) == "omat kalat") {
            ++scan_.ownHeaders;
            for (auto& [key, r] : results_)
                if (r.local) current_ = &r;
        } else {
            // Counted for the tests that expect arrow-marked and tag-first headers in a large log.
            if (group.substr(0, 2) == "<-") ++scan_.arrowHeaders;
            if (!group.empty() && group.front() == '[') ++scan_.taggedHeaders;
            // A header "isoin kala" that reaches this point names no player.
            current_ = Lower(group) == "isoin kala" ? nullptr : Find(group);
        }
        // Only a found player is marked as listed, which CheckResultValues needs before it
        // compares that player's value.
        if (!current_) Report(line, Problem::UnknownPlayer, group);
        else
            current_->listed = true;
    }

    // Every species line is checked for sense, even under an unknown header, but the sums go only
    // to a known player.
    void SpeciesLine(int line, const std::cmatch& m) {
        ++scan_.speciesLines;
        const long long count = std::stoll(m[2]), total = std::stoll(m[3]), biggest = std::stoll(m[4]);
        // A catch needs at least one fish, a biggest fish of at least 1 g that is no heavier than
        // the total, and a single fish that weighs the total: 3 fish of 512 g with the biggest at
        // 230 g pass, 1 fish of 5 g with the biggest at 4 g does not.
        if (count < 1 || biggest < 1 || biggest > total || (count == 1 && biggest != total))
            Report(line, Problem::Implausible, "catch does not add up");
        if (!current_) return;
        const std::string species = Lower(Group(m, 1));
        // A species already in the player's set marks the catch as unknown; its count and grams
        // are still added.
        if (!current_->species.insert(species).second) {
            Report(line, Problem::DuplicateSpecies, Group(m, 1));
            current_->duplicate = true;
        }
        current_->fish += count;
        if (species != "kiiski") current_->fishButRuffe += count;
        current_->grams += total;
        current_->biggest = std::max(current_->biggest, biggest);
    }

    Scan scan_;
    State state_ = State::Outside;
    std::string gameType_;
    std::string competitionType_;  // empty when unknown or practice
    std::map<std::string, Result> results_;
    // Points at an element of results_; result and header lines reset it, and only species lines
    // write through it.
    Result* current_ = nullptr;
    bool hasLocal_ = false;
    bool afterPractice_ = false;
    // True from a team play start marker to its end marker, across competitions.
    bool teamPlay_ = false;
    // Whether a start marker or an end marker has followed the current competition start.
    bool lookedPastStart_ = false, lookedPastEnd_ = false;
    // The starts seen in the current session, compared with the count in GAME EXIT.
    int sessionCompetitions_ = 0;
    // The key of the last stamp from Stamp; 0 lets the first stamp pass.
    long long lastTime_ = 0;
};

// A new reader for each log, so no state carries over from another log.
Scan ReadLog(std::string_view log) { return LogReader().Read(log); }

// The other options keep the LogGenOptions defaults; the tests below give a targetBytes of 0 when
// the count of sessions alone should decide the size.
LogGenOptions Options(std::uint64_t seed, std::uint64_t targetBytes, int sessions = 3) {
    LogGenOptions o;
    o.seed = seed;
    o.targetBytes = targetBytes;
    o.sessions = sessions;
    return o;
}

// A larger log read once and shared by the tests that look at what it contains.
const std::string& LargeLog() {
    // Generated and read once per run of the test program, on first use, then shared.
    static const std::string log = GenerateLog(Options(11, 3'000'000));
    return log;
}
const Scan& LargeScan() {
    static const Scan scan = ReadLog(LargeLog());
    return scan;
}

// ---------------------------------------------------------------------------------------------
// The reader above must itself catch what it is meant to catch.

TEST(LogReaderTest, FindsEachKindOfMistakeInHandWrittenLogs) {
    // Together the pieces make one well-formed session with one finished competition; each case
    // adds or changes a piece so that exactly the expected kinds of problem appear.
    const std::string session = "---------- NEW GAME STARTS (v1.2) [12.03.2011 20:14] ----------\n";
    const std::string start =
        "New LAN SERVER competition started: Iso j\xE4rvi. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]\n";
    // Pekka is local and carries clan and country tags; Matti is disqualified and has no species
    // lines, so his value of 10 is never checked.
    const std::string results = "Competition finished. Results:\n*1. [ABC]Pekka [FI] 512 g\n2. Matti 10 g (disq)\n";
    const std::string own = "Omat kalat:\nahven Lukum\xE4\xE4r\xE4: 3 Yhteispaino: 512 (Suurin: 230 g)\n";
    const std::string biggest = "Isoin kala:\nPekka ahven 230 g\n";
    const std::string exit = "GAME EXIT. Play time: 40 min. Total competitions: 1 [12.03.2011 20:54]\n";
    const std::string emptyExit = "GAME EXIT. Play time: 0 min. Total competitions: 0 [12.03.2011 20:54]\n";
    struct Case {
        const char* what;
        std::string log;
        std::set<Problem> expected;
    };
    const std::vector<Case> cases = {
        {"well formed", session + start + results + own + biggest + exit, {}},
        {"result before header",
         session + start + "1. Matti 10 g\n" + results + own + biggest + exit,
         {Problem::ResultBeforeHeader}},
        {"exit without session", session + emptyExit + emptyExit, {Problem::ExitWithoutSession}},
        {"start outside session", session + emptyExit + start, {Problem::OutsideSession}},
        {"practice results",
         session + "New PRACTICE competition started: Lammi (0/WINTER/DAY/PRACTICE/NORMAL ICE) [12.03.2011 20:14]\n" +
             "Practice ended (20 min)\n" + results + own + biggest + exit,
         {Problem::PracticeResults}},
        {"unknown header", session + start + results + own + "Kalle:\n" + biggest + exit, {Problem::UnknownPlayer}},
        {"duplicate species",
         session + start + results + own + "ahven Lukum\xE4\xE4r\xE4: 1 Yhteispaino: 5 (Suurin: 5 g)\n" + biggest +
             exit,
         {Problem::DuplicateSpecies}},
        {"timestamp with seconds",
         "---------- NEW GAME STARTS (v1.2) [12.03.2011 20:14:05] ----------\n" + start + results + own + biggest +
             exit,
         {Problem::BadTimestamp}},
        {"month 13",
         session + start + results + own + biggest +
             "GAME EXIT. Play time: 40 min. Total competitions: 1 [31.13.2011 20:54]\n",
         {Problem::BadTimestamp}},
        {"unknown difficulty",
         session +
             "New LAN SERVER competition started: Lammi (3.2. 20:15/60/EXTREME/NORMAL/NORMAL ICE) [12.03.2011 "
             "20:14]\n" +
             results + own + biggest + exit,
         {Problem::UnknownToken}},
        // Count competitions show a number of fish or species, not grams.
        {"weight in a count competition",
         session +
             "New LAN SERVER competition started: Lammi (3.2. 20:15/60/HARD/QUANTITY/NORMAL ICE) [12.03.2011 20:14]\n" +
             results + own + biggest + exit,
         {Problem::ResultValue}},
        {"weight in a most species competition",
         session +
             "New LAN SERVER competition started: Lammi (3.2. 20:15/60/HARD/MOSTSPECIES/NORMAL ICE) [12.03.2011 "
             "20:14]\n" +
             results + own + biggest + exit,
         {Problem::ResultValue}},
        {"number of fish in a count competition",
         session +
             "New LAN SERVER competition started: Lammi (3.2. 20:15/60/HARD/QUANTITY/NORMAL ICE) [12.03.2011 20:14]\n" +
             "Competition finished. Results:\n*1. Pekka 3 g\n" + own + biggest + exit,
         {}},
        {"species lines swallow the next start",
         session + start + results + own + start + results + own + biggest + exit,
         {Problem::Grammar}},
    };
    // The whole set of kinds must match, so a case also fails when an extra kind turns up.
    for (const Case& c : cases) {
        const Scan scan = ReadLog(c.log);
        EXPECT_EQ(scan.Kinds(), c.expected) << c.what << "\n" << scan.Describe();
    }
}

// ---------------------------------------------------------------------------------------------
// Determinism and size.

TEST(LogGeneratorTest, SameOptionsGiveTheSameBytesAndTheSeedMatters) {
    // The rows give a count of sessions, a size target with faults, and many sessions with LF
    // ends, no markers and an unterminated last line.
    std::vector<LogGenOptions> table = {Options(1, 0, 3), Options(42, 200'000), Options(7, 0, 30)};
    table[1].structuralFaults = true;
    table[2].crlf = false;
    table[2].teamPlayMarkers = false;
    table[2].unterminatedLastLine = true;
    // The same options must give the same bytes, and the next seed a different log.
    for (const LogGenOptions& o : table) {
        const std::string first = GenerateLog(o);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, GenerateLog(o)) << "seed " << o.seed;
        LogGenOptions other = o;
        other.seed = o.seed + 1;
        EXPECT_NE(first, GenerateLog(other)) << "seed " << o.seed;
    }
    EXPECT_EQ(GenerateNetworkCompetition(5), GenerateNetworkCompetition(5));
    EXPECT_NE(GenerateNetworkCompetition(5), GenerateNetworkCompetition(6));
}

TEST(LogGeneratorTest, SizeTargetIsMetWithWholeSessions) {
    const std::string sessionStart = "---------- NEW GAME STARTS";
    // Each target also serves as the seed; they run from 1 byte to 4,000,000 bytes.
    for (const std::uint64_t target : {1ull, 10'000ull, 250'000ull, 4'000'000ull}) {
        const std::string log = GenerateLog(Options(target, target));
        ASSERT_GE(log.size(), target);
        // Without its last session the log would fall short: no session more than needed.
        const auto lastSession = log.rfind(sessionStart);
        ASSERT_NE(lastSession, std::string::npos);
        // The last session starts before the target, so the log without it would be shorter than
        // asked.
        EXPECT_LT(lastSession, target);
        // The default line end is CR LF, and the log ends with a whole line.
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        EXPECT_TRUE(ReadLog(log).problems.empty()) << ReadLog(log).Describe();
    }
}

TEST(LogGeneratorTest, SessionCountIsKeptWhenNoSizeIsGiven) {
    // With a targetBytes of 0 the log has exactly this many sessions, and 0 sessions give an empty
    // log.
    for (const int sessions : {0, 1, 4, 25}) {
        const std::string log = GenerateLog(Options(3, 0, sessions));
        EXPECT_EQ(ReadLog(log).sessions, sessions);
        EXPECT_EQ(log.empty(), sessions == 0);
    }
}

TEST(LogGeneratorTest, AHundredMegabytesDoNotTakeLong) {
    const auto before = std::chrono::steady_clock::now();
    // 100 << 20 is 104,857,600 bytes.
    const std::string log = GenerateLog(Options(9, 100ull << 20));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(log.size(), 100ull << 20);
    EXPECT_LT(seconds, 20.0);  // a few seconds on a loaded machine, well under a second per 10 MB otherwise
}

// ---------------------------------------------------------------------------------------------
// Well-formed logs.

TEST(LogGeneratorTest, WellFormedLogsFollowTheParsersOrderOfLines) {
    struct Case {
        const char* what;
        LogGenOptions options;
    };
    // Each row changes one option from the defaults, except the first and the last; the last uses
    // a count of sessions.
    std::vector<Case> table = {{"CR LF", Options(1, 600'000)},       {"LF", Options(2, 600'000)},
                               {"no markers", Options(3, 600'000)},  {"unterminated", Options(4, 300'000)},
                               {"still running", Options(5, 300'000)}, {"few sessions", Options(6, 0, 5)}};
    table[1].options.crlf = false;
    table[2].options.teamPlayMarkers = false;
    table[3].options.unterminatedLastLine = true;
    table[4].options.lastSessionOpen = true;
    for (const Case& c : table) {
        const std::string log = GenerateLog(c.options);
        const Scan scan = ReadLog(log);
        // Every variant must read without any problem and hold at least one finished competition.
        EXPECT_TRUE(scan.problems.empty()) << c.what << "\n" << scan.Describe();
        EXPECT_GT(scan.finished, 0) << c.what;
    }
}

TEST(LogGeneratorTest, EveryLineMatchesOneOfTheGamesPatterns) {
    // Independent of the order: every non-blank line of a log matches at least one pattern.
    const Grammar& g = Lines();
    // Every pattern of the Grammar; the cup-open notices fit none, so they are skipped below.
    const std::vector<const std::regex*> patterns = {
        &g.sessionStart, &g.competitionStart, &g.practiceEnd, &g.aborted,    &g.accelerated,
        &g.resultsHeader, &g.result,          &g.header,      &g.species,    &g.biggestFish,
        &g.sessionEnd,   &g.joinLeave,        &g.teamPlayStart, &g.teamPlayEnd};
    const std::string log = GenerateLog(Options(21, 0, 12));
    int checked = 0;
    for (std::string_view line : SplitLines(log)) {
        line = Trim(line);
        const std::string lower = Lower(line);
        if (line.empty() || lower == "medium cup is open!" || lower == "hard cup is open!") continue;
        std::cmatch m;
        const bool any = std::any_of(patterns.begin(), patterns.end(), [&](const std::regex* p) { return Match(line, *p, m); });
        EXPECT_TRUE(any) << line;
        ++checked;
    }
    // Guards against a log so short, or so full of skipped lines, that the check proves little.
    EXPECT_GT(checked, 100);
}

TEST(LogGeneratorTest, LargeLogHasEveryKindOfLineAndToken) {
    const Scan& scan = LargeScan();
    // An assertion, because the counts below mean little when the log has problems.
    ASSERT_TRUE(scan.problems.empty()) << scan.Describe();

    const std::set<std::string> gameTypes = {"PRACTICE", "SINGLE PLAYER", "CUP", "LAN CLIENT", "LAN SERVER"};
    EXPECT_EQ(scan.gameTypes, gameTypes);
    EXPECT_EQ(scan.competitionTypes.size(), 26u);  // the 25 competition types and PRACTICE
    EXPECT_EQ(scan.seasons, (std::set<std::string>{"AUTUMN", "WINTER", "SPRING"}));
    EXPECT_EQ(scan.timesOfDay, (std::set<std::string>{"MORNING", "DAY", "AFTERNOON", "EVENING", "NIGHT"}));
    EXPECT_EQ(scan.difficulties, (std::set<std::string>{"EASY", "MEDIUM", "HARD"}));
    EXPECT_EQ(scan.ices, (std::set<std::string>{"NORMAL ICE", "SLIPPERY ICE"}));

    // Pointers to the Scan counters that a large log must show at least once, each with a name for
    // the failure message.
    const std::vector<std::pair<const char*, int Scan::*>> present = {
        {"blank lines", &Scan::blank},           {"aborted", &Scan::aborted},
        {"accelerated", &Scan::accelerated},     {"practice ended", &Scan::practiceEnded},
        {"disqualified", &Scan::disqualified},   {"own fish headers", &Scan::ownHeaders},
        {"arrow headers", &Scan::arrowHeaders},  {"tagged headers", &Scan::taggedHeaders},
        {"joins", &Scan::joins},                 {"joins with address", &Scan::joinsWithAddress},
        {"leaves", &Scan::leaves},               {"team play starts", &Scan::teamPlayStarts},
        {"medium cup open", &Scan::mediumCups},  {"hard cup open", &Scan::hardCups},
        {"lakes with full stop", &Scan::lakesWithFullStop}, {"network games in team play", &Scan::inTeamPlay}};
    for (const auto& [what, counter] : present) EXPECT_GT(scan.*counter, 0) << what;

    // Every team play that starts also ends.
    EXPECT_EQ(scan.teamPlayStarts, scan.teamPlayEnds);
    EXPECT_LT(scan.exits, scan.sessions) << "some sessions crash";
    EXPECT_GT(scan.exits, scan.sessions * 8 / 10) << "most sessions end with GAME EXIT";
    // Each local result line comes with one "Omat kalat" header.
    EXPECT_EQ(scan.localResults, scan.ownHeaders);
    // Each finished competition has one biggest fish line.
    EXPECT_EQ(scan.biggestFish, scan.finished);

    // Regulars come back, sometimes with and sometimes without their clan tag.
    const auto both = std::count_if(scan.tagSeen.begin(), scan.tagSeen.end(), [](const auto& p) { return p.second.size() == 2; });
    EXPECT_GT(both, 3);

    // The line mix of a real log: mostly result and species lines.
    EXPECT_GT(2 * (scan.results + scan.speciesLines), scan.lines - scan.blank);
}

TEST(LogGeneratorTest, TextIsInWindows1252WithFinnishLetters) {
    const std::string& log = LargeLog();
    // Each of these bytes must occur somewhere in the log; a failure prints it in hex.
    for (const char letter : {'\xE4', '\xF6', '\xE5', '\xC4', '\xD6'})
        EXPECT_NE(log.find(letter), std::string::npos) << std::hex << (static_cast<int>(letter) & 0xFF);
    EXPECT_NE(log.find("Lukum\xE4\xE4r\xE4:"), std::string::npos);
    // No UTF-8 (its lead bytes for these letters are C3) and no control bytes but the line ends.
    EXPECT_EQ(log.find('\xC3'), std::string::npos);
    // Looks for a byte below 0x20 other than CR and LF, so a tab would also fail the check.
    const auto control = std::find_if(log.begin(), log.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\r' && u != '\n';
    });
    EXPECT_EQ(control, log.end());
}

TEST(LogGeneratorTest, MarkersOnlyWhenWanted) {
    LogGenOptions with = Options(8, 1'000'000);
    LogGenOptions without = with;
    without.teamPlayMarkers = false;
    const std::string a = GenerateLog(with), b = GenerateLog(without);
    // The markers are searched with these exact spellings, and starts and ends must come in equal
    // numbers.
    EXPECT_GT(Count(a, "New teamplay started ["), 0u);
    EXPECT_EQ(Count(a, "New teamplay started ["), Count(a, "Teamplay ended ["));
    // Count is case-sensitive, so both spellings are searched to show that no marker is left.
    EXPECT_EQ(Count(b, "teamplay"), 0u);
    EXPECT_EQ(Count(b, "Teamplay"), 0u);
}

// ---------------------------------------------------------------------------------------------
// Line ends.

TEST(LogGeneratorTest, LineEndsAreCrLfOrLoneLf) {
    for (const std::uint64_t seed : {1ull, 2ull}) {
        LogGenOptions crlf = Options(seed, 0, 40);  // a count of sessions: a size target would differ
        LogGenOptions lf = crlf;
        lf.crlf = false;
        const std::string withCr = GenerateLog(crlf), withoutCr = GenerateLog(lf);
        // Each LF has a CR before it, and each CR has an LF after it.
        EXPECT_EQ(Count(withCr, "\n"), Count(withCr, "\r\n"));
        EXPECT_EQ(Count(withCr, "\r"), Count(withCr, "\r\n"));
        EXPECT_EQ(Count(withoutCr, "\r"), 0u);
        // Only the line ends differ.
        std::string stripped;
        // Removing every CR from the CR LF log must give the LF log byte for byte, so the option
        // changes nothing else.
        for (char c : withCr)
            if (c != '\r') stripped += c;
        EXPECT_TRUE(stripped == withoutCr) << "seed " << seed;
    }
}

TEST(LogGeneratorTest, UnterminatedLastLineLacksOnlyItsLineEnd) {
    struct Case {
        bool crlf;
        const char* eol;
    };
    for (const Case& c : {Case{true, "\r\n"}, Case{false, "\n"}}) {
        LogGenOptions whole = Options(12, 0, 6);
        whole.crlf = c.crlf;
        LogGenOptions cut = whole;
        cut.unterminatedLastLine = true;
        const std::string a = GenerateLog(whole), b = GenerateLog(cut);
        ASSERT_FALSE(b.empty());
        // The cut log plus one line end is exactly the whole log.
        EXPECT_EQ(b + c.eol, a);
        EXPECT_NE(b.back(), '\n');
        EXPECT_NE(b.back(), '\r');
        // The text after the last LF is the last line, and it must hold text.
        const auto lastLine = Trim(std::string_view(b).substr(b.rfind('\n') + 1));
        EXPECT_FALSE(lastLine.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Faults.

TEST(LogGeneratorTest, FaultsAreRareAndOfEveryKind) {
    // 700 sessions with faults turned on.
    LogGenOptions o = Options(31, 0, 700);
    o.structuralFaults = true;
    const Scan scan = ReadLog(GenerateLog(o));
    const std::set<Problem> expected = {Problem::ResultBeforeHeader, Problem::ExitWithoutSession,
                                        Problem::OutsideSession,     Problem::PracticeResults,
                                        Problem::UnknownPlayer,      Problem::DuplicateSpecies,
                                        Problem::BadTimestamp,       Problem::UnknownToken};
    const std::set<Problem> found = scan.Kinds();
    // Each listed kind must appear; kinds outside the list are not checked here.
    for (Problem p : expected) EXPECT_EQ(found.count(p), 1u) << ProblemName(p);
    // About one session in fifty.
    const auto faulty = scan.SessionsWithProblems().size();
    // Between 700/100 = 7 and 700/24 = 29 sessions, in integer division, may have problems; one
    // session in fifty would be 14.
    EXPECT_GE(faulty, 700u / 100);
    EXPECT_LE(faulty, 700u / 24);
}

// ---------------------------------------------------------------------------------------------
// One network competition for appending.

TEST(LogGeneratorTest, NetworkCompetitionAppendsToARunningSession) {
    for (const bool crlf : {true, false}) {
        for (const std::uint64_t seed : {1ull, 2ull, 3ull}) {
            LogGenOptions o = Options(seed, 0, 4);
            o.lastSessionOpen = true;
            o.crlf = crlf;
            // The base ends in an open session, so the appended competition is read inside it.
            const std::string base = GenerateLog(o);
            const std::string competition = GenerateNetworkCompetition(seed, crlf);
            const Scan alone = ReadLog(base);
            const Scan appended = ReadLog(base + competition);
            // Appending must add one start and one finished competition, joins with addresses and
            // leaves, and no exit.
            ASSERT_TRUE(appended.problems.empty()) << appended.Describe();
            EXPECT_EQ(appended.competitions, alone.competitions + 1);
            EXPECT_EQ(appended.finished, alone.finished + 1);
            EXPECT_EQ(appended.exits, alone.exits);
            EXPECT_GT(appended.joinsWithAddress, alone.joinsWithAddress);
            EXPECT_GT(appended.leaves, alone.leaves);
            EXPECT_EQ(competition.rfind("New LAN ", 0), 0u);
            EXPECT_EQ(Count(competition, "Competition finished. Results:"), 1u);
            // The appended text ends with a whole line end of the chosen kind, and under CR LF
            // every LF has its CR.
            EXPECT_EQ(competition.substr(competition.size() - (crlf ? 2 : 1)), crlf ? "\r\n" : "\n");
            EXPECT_EQ(Count(competition, "\r"), crlf ? Count(competition, "\n") : 0u);
        }
    }
}

TEST(LogGeneratorTest, StillRunningLogHasNoExitInItsLastSession) {
    LogGenOptions o = Options(14, 400'000);
    o.lastSessionOpen = true;
    const std::string log = GenerateLog(o);
    EXPECT_GE(log.size(), 400'000u);
    const auto lastSession = log.rfind("---------- NEW GAME STARTS");
    ASSERT_NE(lastSession, std::string::npos);
    EXPECT_EQ(log.find("GAME EXIT", lastSession), std::string::npos);
    EXPECT_NE(log.find("Isoin kala:", lastSession), std::string::npos) << "ends with a complete competition";
}

// ---------------------------------------------------------------------------------------------
// Games played live: bursts, sessions around them, the chat log.

// The local player's name in a log: the result line that starts with '*'.
std::set<std::string> LocalPlayers(std::string_view log) {
    // Takes the name group with its tags, so the same player written with another tag counts as
    // another name.
    std::set<std::string> names;
    std::cmatch m;
    for (std::string_view line : SplitLines(log)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '*' && Match(line, Lines().result, m)) names.insert(Group(m, 3));
    }
    return names;
}

TEST(LogGeneratorTest, NetworkGameComesInTheBurstsTheGameWrites) {
    // MinutesOf takes the year, month, day, hour and minute in that order.
    const std::int64_t start = MinutesOf(2026, 12, 13, 20, 5);
    for (const std::uint64_t number : {0ull, 1ull, 2ull, 3ull}) {
        const NetworkGameBursts game = GenerateNetworkGame(7, number, start);
        const auto startLines = SplitLines(Trim(game.start));
        // The start burst is one line, stamped with the start minute given.
        ASSERT_EQ(startLines.size(), 1u);
        EXPECT_EQ(game.start.rfind("New LAN ", 0), 0u);
        EXPECT_NE(game.start.find("[13.12.2026 20:05]"), std::string::npos);
        // Every line of play starts with a "<-- " arrow.
        for (const std::string_view line : SplitLines(Trim(game.play))) EXPECT_EQ(line.substr(0, 4), "<-- ") << line;
        EXPECT_EQ(game.results.rfind("Competition finished. Results:", 0), 0u);
        EXPECT_EQ(Count(game.results, "Isoin kala:"), 1u);
        // A game lasts at least 15 minutes.
        EXPECT_GE(game.endMinutes, start + 15);
        // The chat lines are stamped while the game is played.
        for (const std::string_view line : SplitLines(Trim(game.chat))) {
            std::cmatch m;
            // regex_search, because the stamp stands inside the chat line and not on its own.
            ASSERT_TRUE(std::regex_search(line.data(), line.data() + line.size(), m, Lines().timestamp)) << line;
            // The stamp's groups are day, month, year, hour and minute, while MinutesOf wants the
            // year first.
            const std::int64_t at = MinutesOf(std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1]), std::stoi(m[4]), std::stoi(m[5]));
            EXPECT_GE(at, start);
            EXPECT_LE(at, game.endMinutes);
            // Index 17 is one past a '[' and the 16 characters of "dd.mm.yyyy hh:mm".
            EXPECT_EQ(line.find("] "), 17u) << line;
        }
        EXPECT_FALSE(game.chat.empty());
    }
    // Another game number changes the results, and the same number gives the same results.
    EXPECT_NE(GenerateNetworkGame(7, 0, start).results, GenerateNetworkGame(7, 1, start).results);
    EXPECT_EQ(GenerateNetworkGame(7, 1, start).results, GenerateNetworkGame(7, 1, start).results);
}

TEST(LogGeneratorTest, LiveGamesArePlayedByThePlayersOfTheLog) {
    for (const std::uint64_t seed : {3ull, 7ull, 11ull}) {
        LogGenOptions o = Options(seed, 0, 4);
        o.lastSessionOpen = true;
        o.startMinutes = MinutesOf(2026, 11, 1, 18, 0);
        const std::string base = GenerateLog(o);
        std::string log = base;
        // The live games are stamped after the base log, which starts on 1 November, so the stamps
        // keep going forward.
        std::int64_t clock = MinutesOf(2026, 12, 13, 18, 0);
        for (std::uint64_t number = 0; number < 3; ++number) {
            const NetworkGameBursts game = GenerateNetworkGame(seed, number, clock);
            log += game.start + game.play + game.results;
            // Each game starts 2 minutes after the previous one ended.
            clock = game.endMinutes + 2;
        }
        const Scan alone = ReadLog(base);
        const Scan scan = ReadLog(log);
        ASSERT_TRUE(scan.problems.empty()) << scan.Describe();
        EXPECT_EQ(scan.finished, alone.finished + 3);
        // No new local player appears: the live games are played under the log's own local names.
        EXPECT_EQ(LocalPlayers(log), LocalPlayers(base));
    }
}

TEST(LogGeneratorTest, LogStartsOnTheEveningAskedFor) {
    LogGenOptions o = Options(5, 0, 2);
    o.startMinutes = MinutesOf(2026, 11, 22, 18, 0);
    const std::string log = GenerateLog(o);
    std::cmatch m;
    const std::string_view first = SplitLines(log).front();
    ASSERT_TRUE(Match(Trim(first), Lines().sessionStart, m)) << first;
    const std::string stamp = Group(m, 2);
    // The first 11 characters are the date and a space, and the hour from character 11 must be 18
    // or later.
    EXPECT_EQ(stamp.substr(0, 11), "22.11.2026 ") << stamp;
    EXPECT_GE(std::stoi(stamp.substr(11, 2)), 18) << stamp;
    EXPECT_TRUE(ReadLog(log).problems.empty());
}

TEST(LogGeneratorTest, ChatLogHasTheLogsPlayersInTimeOrder) {
    LogGenOptions o = Options(7, 0, 6);
    o.startMinutes = MinutesOf(2026, 11, 22, 18, 0);
    const std::string log = GenerateLog(o);
    const std::string chat = norvalo::loggen::GenerateChatLog(o, 40);
    const auto lines = SplitLines(Trim(chat));
    ASSERT_EQ(lines.size(), 40u);
    std::string previous;
    std::set<std::string> speakers;
    for (std::string_view line : lines) {
        line = Trim(line);
        ASSERT_EQ(line.front(), '[') << line;
        const std::string stamp(line.substr(1, 16));
        EXPECT_EQ(line.substr(17, 2), "] ") << line;
        // "22.11.2026 18:05" becomes "20261122" followed by "18:05", which compares as text in
        // time order.
        const std::string sortable = stamp.substr(6, 4) + stamp.substr(3, 2) + stamp.substr(0, 2) + stamp.substr(11);
        EXPECT_LE(previous, sortable);
        previous = sortable;
        const auto colon = line.find(": ", 19);
        ASSERT_NE(colon, std::string_view::npos) << line;
        // The speaker is the text from index 19, just after "] ", up to the first ": ".
        speakers.insert(std::string(line.substr(19, colon - 19)));
    }
    EXPECT_GT(speakers.size(), 3u);
    // Every speaker must appear somewhere in the play log.
    for (const std::string& speaker : speakers) EXPECT_NE(log.find(speaker), std::string::npos) << speaker;
}

// Declared here because the live session tests use it before its definition further down.
std::string ReadWholeFile(const std::filesystem::path& path);

struct LiveFiles {
    std::filesystem::path dir, log, chat;
};

// Each call empties the named folder under the test temporary directory and writes the base log as
// bytes, so every run starts from the base alone.
LiveFiles MakeLiveFiles(const std::string& name, const std::string& base) {
    LiveFiles files;
    files.dir = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(files.dir);
    std::filesystem::create_directories(files.dir);
    files.log = files.dir / "playlog.txt";
    files.chat = files.dir / "chatlog.txt";
    std::ofstream(files.log, std::ios::binary) << base;
    return files;
}

TEST(LiveSessionTest, AppendsASessionOfNetworkGamesAndItsExit) {
    const std::string base = GenerateLog(Options(7, 0, 3));
    const LiveFiles files = MakeLiveFiles("norvalo-live-games", base);
    norvalo::loggen::LiveSessionOptions options;
    options.logPath = files.log.string();
    options.chatPath = files.chat.string();
    options.seed = 7;
    options.intervalSeconds = 0;
    options.games = 3;
    std::ostringstream err;
    // An interval of 0 lets the three games run without waiting; no stop check is given.
    ASSERT_EQ(norvalo::loggen::RunLiveSession(options, {}, err), 0) << err.str();

    const std::string log = ReadWholeFile(files.log);
    // The base stays as the file's first bytes, and the session is appended after it.
    ASSERT_EQ(log.substr(0, base.size()), base);
    const Scan before = ReadLog(base);
    const Scan after = ReadLog(log);
    ASSERT_TRUE(after.problems.empty()) << after.Describe();
    // One new session with its exit and three finished games, and an exit line that counts 3
    // competitions.
    EXPECT_EQ(after.sessions, before.sessions + 1);
    EXPECT_EQ(after.exits, before.exits + 1);
    EXPECT_EQ(after.finished, before.finished + 3);
    EXPECT_NE(log.find("Total competitions: 3 ["), std::string::npos);
    EXPECT_GE(SplitLines(Trim(ReadWholeFile(files.chat))).size(), 3u);
    std::filesystem::remove_all(files.dir);
}

TEST(LiveSessionTest, StopsBetweenGamesOrFinishesTheGameUnderWay) {
    struct Case {
        const char* what;
        int askedBeforeStop;  // how many times the session may ask before the answer is "stop"
        long whilePid;
        int games;
    };
    // Two questions before the stop let one game finish in these rows; a whilePid of 2,000,000,000
    // is expected to name no running process, so no game is played then.
    const std::vector<Case> cases = {
        {"stop at once", 0, 0, 0},
        {"stop during the first game", 2, 0, 1},
        {"watched process already gone", 1'000'000, 2'000'000'000, 0},
    };
    for (const Case& c : cases) {
        const std::string base = GenerateLog(Options(9, 0, 2));
        const LiveFiles files = MakeLiveFiles("norvalo-live-stop", base);
        norvalo::loggen::LiveSessionOptions options;
        options.logPath = files.log.string();
        options.seed = 9;
        options.intervalSeconds = 0;
        options.whilePid = c.whilePid;
        int asked = 0;
        std::ostringstream err;
        // The check returns false for the first askedBeforeStop calls and true from then on; every
        // row still expects the session's exit.
        ASSERT_EQ(norvalo::loggen::RunLiveSession(options, [&] { return asked++ >= c.askedBeforeStop; }, err), 0);
        const Scan scan = ReadLog(ReadWholeFile(files.log));
        EXPECT_TRUE(scan.problems.empty()) << c.what << "\n" << scan.Describe();
        EXPECT_EQ(scan.finished, ReadLog(base).finished + c.games) << c.what;
        EXPECT_EQ(scan.exits, ReadLog(base).exits + 1) << c.what;
        std::filesystem::remove_all(files.dir);
    }
}

// The run command stops the program's live session with SIGTERM: the game under way is written to
// its end, then the session's exit, and the program ends normally.
TEST(LiveSessionTest, ProgramStoppedBySignalFinishesTheGameAndTheSession) {
    const std::string base = GenerateLog(Options(7, 0, 2));
    const LiveFiles files = MakeLiveFiles("norvalo-live-signal", base);
    // The generator program's path comes from the build as NORVALO_LOGGEN_PROGRAM.
    const std::string program = NORVALO_LOGGEN_PROGRAM;
    const std::string log = files.log.string();
    std::vector<std::string> args = {program, "--live", "--seed", "7", "--interval", "30", log};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Spawned with the test's environment; argv ends in a null pointer, as posix_spawn needs.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // Its first game begins at once; the rest of it would follow only after ten seconds each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms until the text after the base holds a start line, giving up after 20
    // seconds.
    while (ReadWholeFile(files.log).find("New LAN ", base.size()) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string begun = ReadWholeFile(files.log);
    // The game is still under way when the signal is sent: no results have followed the base yet.
    EXPECT_EQ(Count(std::string_view(begun).substr(base.size()), "Competition finished. Results:"), 0u);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // After SIGTERM the program must end normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string ended = ReadWholeFile(files.log);
    const Scan scan = ReadLog(ended);
    EXPECT_TRUE(scan.problems.empty()) << scan.Describe();
    EXPECT_EQ(scan.finished, ReadLog(base).finished + 1);
    // GAME EXIT must start the last line: searching back for LF from size − 3 skips the final CR
    // LF, and one past that LF is where the last line begins.
    EXPECT_EQ(ended.rfind("GAME EXIT. Play time: "), ended.rfind('\n', ended.size() - 3) + 1);
    std::filesystem::remove_all(files.dir);
}

TEST(LiveSessionTest, FileThatCannotBeWrittenIsAnError) {
    norvalo::loggen::LiveSessionOptions options;
    // The folder does not exist, so the log cannot be written; the run returns 1 with a message.
    options.logPath = (std::filesystem::path(testing::TempDir()) / "missing-folder" / "playlog.txt").string();
    options.intervalSeconds = 0;
    options.games = 1;
    std::ostringstream err;
    EXPECT_EQ(norvalo::loggen::RunLiveSession(options, {}, err), 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Command line.

TEST(LogGenCommandLineTest, ByteSizes) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    // K and M, in either case, multiply by 1024 and 1,048,576; zero, signs, fractions, blanks,
    // other suffixes and overflow give none. 17592186044416M is 2^44 · 2^20 = 2^64, one past the
    // largest 64-bit value.
    const std::vector<Case> cases = {
        {"100", 100},       {"64K", 65536},          {"64k", 65536},        {"3M", 3ull << 20},
        {"100m", 100ull << 20}, {"", std::nullopt},  {"K", std::nullopt},   {"0", std::nullopt},
        {"-5", std::nullopt},   {"1.5M", std::nullopt}, {"12G", std::nullopt}, {"5 M", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"17592186044416M", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(norvalo::loggen::ParseByteSize(c.text), c.value) << c.text;
}

TEST(LogGenCommandLineTest, ArgumentsAndBadUsage) {
    std::string error;
    const auto line = norvalo::loggen::ParseCommandLine(
        {"--seed", "77", "--size", "2M", "--faults", "--no-markers", "--lf", "--unterminated", "--open", "out.txt"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->options.seed, 77u);
    EXPECT_EQ(line->options.targetBytes, 2ull << 20);
    EXPECT_TRUE(line->options.structuralFaults);
    EXPECT_FALSE(line->options.teamPlayMarkers);
    EXPECT_FALSE(line->options.crlf);
    EXPECT_TRUE(line->options.unterminatedLastLine);
    EXPECT_TRUE(line->options.lastSessionOpen);
    // --open sets lastSessionOpen, and appendCompetition stays off.
    EXPECT_FALSE(line->appendCompetition);
    EXPECT_EQ(line->outPath, "out.txt");

    // --sessions alone leaves targetBytes at 0 and keeps the CR LF default.
    const auto defaults = norvalo::loggen::ParseCommandLine({"--sessions", "9", "--append-competition", "x"}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->options.sessions, 9);
    EXPECT_EQ(defaults->options.targetBytes, 0u);
    EXPECT_TRUE(defaults->options.crlf);
    EXPECT_TRUE(defaults->appendCompetition);

    // Rows: no arguments, no output path, a missing value, a bad seed, size or count, an unknown
    // option, two paths, and both a size and a count. Each must also make RunCommandLine return 2
    // and print its usage.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--seed", "1"},
        {"--seed"},
        {"--seed", "x", "out"},
        {"--size", "2X", "out"},
        {"--sessions", "-1", "out"},
        {"--bogus", "out"},
        {"a", "b"},
        {"--size", "1M", "--sessions", "3", "out"},
    };
    for (const auto& args : bad) {
        std::string why;
        EXPECT_FALSE(norvalo::loggen::ParseCommandLine(args, why)) << testing::PrintToString(args);
        EXPECT_FALSE(why.empty());
        std::ostringstream err;
        EXPECT_EQ(norvalo::loggen::RunCommandLine(args, err), 2) << testing::PrintToString(args);
        EXPECT_NE(err.str().find("usage"), std::string::npos);
    }
}

TEST(LogGenCommandLineTest, StartChatAndLiveArguments) {
    std::string error;
    const auto live = norvalo::loggen::ParseCommandLine({"--live", "--seed", "7", "--interval", "12", "--games", "4",
                                                         "--while-pid", "1234", "--chat-log", "chat.txt", "--lf", "log.txt"},
                                                        error);
    ASSERT_TRUE(live) << error;
    EXPECT_TRUE(live->live);
    EXPECT_EQ(live->liveOptions.logPath, "log.txt");
    EXPECT_EQ(live->liveOptions.chatPath, "chat.txt");
    EXPECT_EQ(live->liveOptions.seed, 7u);
    // The interval is kept as seconds in a floating-point value.
    EXPECT_EQ(live->liveOptions.intervalSeconds, 12.0);
    EXPECT_EQ(live->liveOptions.games, 4);
    EXPECT_EQ(live->liveOptions.whilePid, 1234);
    EXPECT_FALSE(live->liveOptions.crlf);

    const auto chat = norvalo::loggen::ParseCommandLine({"--start", "2026-11-22", "--chat", "40", "chat.txt"}, error);
    ASSERT_TRUE(chat) << error;
    EXPECT_EQ(chat->chatLines, 40);
    // --start with a date alone gives 18:00 on that day.
    EXPECT_EQ(chat->options.startMinutes, MinutesOf(2026, 11, 22, 18, 0));

    // Another date format, month 13, zero chat lines or games, a pid that is not a number, a
    // negative interval, and live mode together with chat or append are all refused.
    const std::vector<std::vector<std::string>> bad = {
        {"--start", "22.11.2026", "out"}, {"--start", "2026-13-01", "out"}, {"--chat", "0", "out"},
        {"--games", "0", "out"},          {"--while-pid", "x", "out"},       {"--interval", "-1", "out"},
        {"--live", "--chat", "5", "out"}, {"--live", "--append-competition", "out"},
    };
    for (const auto& args : bad) {
        std::string why;
        EXPECT_FALSE(norvalo::loggen::ParseCommandLine(args, why)) << testing::PrintToString(args);
    }
}

// Reads the file as bytes, so CR LF stays as written; a file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Forwards to ReadFile, under the name the live session tests use.
std::string ReadWholeFile(const std::filesystem::path& path) { return ReadFile(path); }

TEST(LogGenCommandLineTest, WritesTheLogAndAppendsACompetition) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "norvalo-loggen-test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "playlog.txt";
    std::ostringstream err;
    // The written file must equal GenerateLog with the same options, byte for byte.
    ASSERT_EQ(norvalo::loggen::RunCommandLine({"--seed", "5", "--sessions", "2", "--lf", path.string()}, err), 0)
        << err.str();
    LogGenOptions o = Options(5, 0, 2);
    o.crlf = false;
    const std::string log = GenerateLog(o);
    EXPECT_EQ(ReadFile(path), log);

    ASSERT_EQ(norvalo::loggen::RunCommandLine({"--seed", "6", "--lf", "--append-competition", path.string()}, err), 0);
    // --append-competition adds the seed's GenerateNetworkCompetition after the file's existing
    // bytes.
    EXPECT_EQ(ReadFile(path), log + GenerateNetworkCompetition(6, false));

    // A new log replaces the file.
    ASSERT_EQ(norvalo::loggen::RunCommandLine({"--seed", "5", "--sessions", "2", "--lf", path.string()}, err), 0);
    EXPECT_EQ(ReadFile(path), log);

    // A path inside a missing folder makes the run return 1.
    EXPECT_EQ(norvalo::loggen::RunCommandLine({(dir / "missing" / "x.txt").string()}, err), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
