/*
 * Turns a finished parse run into JSON in two ways that give the same document: a tree of Json
 * values built per game, competition and result, and a streamed writer that writes the same
 * members in the same order straight to an output stream without building the tree. JsonStream
 * keeps one growing buffer with a write pointer; each operator reserves room for its longest
 * outcome before writing through the pointer, and the buffer goes to the stream between
 * competitions and when the writer is destroyed. Zero times become null, absent countries and
 * lakes an empty string.
 */
#include "cli/RecordsJson.h"

#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "log/model/LogRecords.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
// A zero time is written as null, any other time as its ISO text.
Json TimeOrNull(const DateTime& time) { return time.IsZero() ? Json(nullptr) : Json(time.ToIso()); }

Json ResultToJson(const CLogResult& result) {
    Json items = Json::array();
    for (const auto& item : result.items.Items())
        items.push_back({{"position", item->position},
                         {"fish", ToUtf8(item->fish->logName)},
                         {"count", item->count},
                         {"totalWeight", item->totalWeight},
                         {"biggest", item->biggest}});
    // Every result must have a player; an absent country gives an empty string.
    const CPlayer& player = *result.player;
    return {{"position", result.position},
            {"name", ToUtf8(player.name)},
            {"clanTag", ToUtf8(result.ClanTag())},
            {"country", player.country ? ToUtf8(player.country->name) : std::string()},
            {"isLocal", result.isLocal},
            {"weight", result.weight},
            {"place", result.place},
            {"disqualified", result.disqualified},
            {"items", std::move(items)}};
}
}  // namespace

Json CompetitionToJson(const CCompetition& competition) {
    Json results = Json::array();
    // Results and entries keep the order their collections hold them in.
    for (const auto& result : competition.results.Results()) results.push_back(ResultToJson(*result));
    Json entries = Json::array();
    for (const auto& entry : competition.entries.Entries())
        entries.push_back({{"position", entry->position},
                           {"kind", entry->kind},
                           {"name", ToUtf8(entry->name)},
                           {"address", ToUtf8(entry->address)}});
    // The biggest fish is named by its catcher's player name, or null when the competition has
    // none.
    const CLogResult* biggest = competition.biggestFishResult;
    return {{"position", competition.position},
            {"status", static_cast<int>(competition.status)},
            {"gameType", static_cast<int>(competition.gameType)},
            {"competitionType", static_cast<int>(competition.competitionType)},
            {"season", static_cast<int>(competition.season)},
            {"timeOfDay", static_cast<int>(competition.timeOfDay)},
            {"iceType", static_cast<int>(competition.iceType)},
            {"difficulty", static_cast<int>(competition.difficulty)},
            {"lake", competition.lake ? ToUtf8(competition.lake->name) : std::string()},
            {"gameDateTime", TimeOrNull(competition.gameDateTime)},
            {"startTime", competition.startTime.ToIso()},
            {"acceleratedAtMinute", competition.acceleratedAtMinute},
            {"minutes", competition.minutes},
            {"inResults", competition.inResults},
            {"inTeamPlay", competition.inTeamPlay},
            {"teamPlayName", ToUtf8(competition.teamPlayName)},
            {"biggestFish", biggest ? Json(ToUtf8(biggest->player->name)) : Json(nullptr)},
            {"results", std::move(results)},
            {"entries", std::move(entries)}};
}

Json GameToJson(const CGame& game) {
    Json competitions = Json::array();
    for (const CCompetition* competition : game.competitions.Items()) competitions.push_back(CompetitionToJson(*competition));
    return {{"position", game.position},
            {"status", static_cast<int>(game.status)},
            {"version", ToUtf8(game.version)},
            {"startTime", game.startTime.ToIso()},
            {"endTime", TimeOrNull(game.endTime)},
            {"playMinutes", game.playMinutes},
            {"competitions", std::move(competitions)}};
}

// `failed` only sets ok; the error text and line number are written whatever their values.
Json ParseRunToJson(CParseThread& run, bool failed) {
    Json games = Json::array();
    for (const auto& game : run.Games().Games()) games.push_back(GameToJson(*game));
    return {{"ok", !failed},
            {"errorText", ToUtf8(run.ErrorText())},
            {"errorLineNumber", run.ErrorLineNumber()},
            {"stats",
             {{"gameCount", run.GameCount()},
              {"competitionCount", run.CompetitionCount()},
              {"totalMinutes", run.TotalMinutes()}}},
            {"games", std::move(games)}};
}

// --- the streamed document ----------------------------------------------------------------

namespace {
// Writes compact JSON into a buffer that goes out a competition at a time, in the layout of
// nlohmann's dump(): no blanks, members in the order written, strings escaped as it escapes them.
// A large log's document runs to hundreds of megabytes: the writers below spell out each record's
// fixed members, punctuation included, as literal fragments, and the buffer is written through a
// plain pointer, with room made once for a call's longest outcome.
class JsonStream {
public:
    // The buffer starts at the flush size plus the room ahead, 65536 + 4096 bytes, so a
    // competition begun just under the flush mark mostly fits without growing.
    explicit JsonStream(std::ostream& out) : out_(out), buffer_(kFlushBytes + kRoomAhead) { at_ = buffer_.data(); }
    // The destructor hands over whatever is still buffered, so the whole document is out once the
    // writer is gone.
    ~JsonStream() { Flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    // JSON text as it stands: this file's own keys and punctuation, which need no escaping.
    template <size_t N>
    JsonStream& operator<<(const char (&fragment)[N]) {
        // N counts the literal's terminating zero, so the room asked is one byte more than is
        // written.
        Room(N);
        Put(std::string_view(fragment, N - 1));
        return *this;
    }
    JsonStream& operator<<(std::int64_t value) {
        // A 64-bit integer takes at most 20 characters with its sign, within the 24 reserved.
        Room(24);
        at_ = std::to_chars(at_, at_ + 24, value).ptr;
        return *this;
    }
    JsonStream& operator<<(std::int32_t value) { return *this << static_cast<std::int64_t>(value); }
    // Unsigned 32-bit values all fit in 64 bits, so they print without wrapping.
    JsonStream& operator<<(std::uint32_t value) { return *this << static_cast<std::int64_t>(value); }
    // Only a bool itself: a pointer (a literal that lost its length) must not pass for one.
    template <typename Bool>
        requires std::same_as<Bool, bool>
    JsonStream& operator<<(Bool value) {
        Room(6);
        Put(value ? std::string_view("true") : std::string_view("false"));
        return *this;
    }
    // A string value, quoted and escaped.
    JsonStream& operator<<(std::wstring_view text) {
        // A character takes at most four bytes of UTF-8, or six escaped.
        Room(6 * text.size() + 2);
        *at_++ = '"';
        // Most characters of a log's texts stand for themselves and are copied as they are; only
        // the others are encoded (as UTF-8) and escaped.
        for (const wchar_t c : text) {
            if (StandsForItself(c)) {
                *at_++ = static_cast<char>(c);
                continue;
            }
            utf8_.clear();
            AppendUtf8(utf8_, static_cast<char32_t>(c));
            for (const char byte : utf8_) PutEscaped(byte);
        }
        *at_++ = '"';
        return *this;
    }
    JsonStream& operator<<(const std::wstring& text) { return *this << std::wstring_view(text); }
    // A time as DateTime::ToIso writes it, quoted.
    JsonStream& operator<<(const DateTime& time) {
        // Room for the ISO text and its two quotes; WriteIso returns the end of what it wrote.
        Room(DateTime::kIsoRoom + 2);
        *at_++ = '"';
        at_ = time.WriteIso(at_);
        *at_++ = '"';
        return *this;
    }
    // Written as the tree's TimeOrNull writes it: null for a zero time.
    JsonStream& TimeOrNull(const DateTime& time) { return time.IsZero() ? *this << "null" : *this << time; }

    // Hands what is written so far to the stream; called between competitions.
    void FlushIfLarge() {
        // Checked only between competitions, so the buffer may run past the flush mark while one
        // is written.
        if (Written() >= kFlushBytes) Flush();
    }
    void Flush() {
        // Writes the filled part and rewinds the pointer; the buffer keeps its size, grown or not.
        out_.write(buffer_.data(), static_cast<std::streamsize>(Written()));
        at_ = buffer_.data();
    }

private:
    static constexpr size_t kFlushBytes = 1 << 16;
    // Room a competition's members mostly take without the buffer growing.
    static constexpr size_t kRoomAhead = 1 << 12;

    size_t Written() const { return static_cast<size_t>(at_ - buffer_.data()); }
    void Room(size_t bytes) {
        if (bytes > static_cast<size_t>(buffer_.data() + buffer_.size() - at_)) Grow(bytes);
    }
    // Kept out of line, so that every call's check of the room stays small enough to inline.
    [[gnu::noinline]] void Grow(size_t bytes) {
        const size_t written = Written();
        // At least doubles the buffer, or grows it to what is needed when that is more: with 69632
        // bytes of which 69000 are written, a request of 2000 grows it to 139264. The pointer is
        // rebuilt from the offset because resizing may move the data.
        buffer_.resize(std::max(2 * buffer_.size(), written + bytes));
        at_ = buffer_.data() + written;
    }
    void Put(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    // Printable ASCII except quote and backslash is copied unchanged; everything else, controls
    // and non-ASCII included, goes through UTF-8 encoding and PutEscaped.
    static bool StandsForItself(wchar_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    void PutEscaped(char c) {
        static constexpr char kHex[] = "0123456789abcdef";
        switch (c) {
            case '"': Put("\\\""); break;
            case '\\': Put("\\\\"); break;
            case '\b': Put("\\b"); break;
            case '\f': Put("\\f"); break;
            case '\n': Put("\\n"); break;
            case '\r': Put("\\r"); break;
            case '\t': Put("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    Put("\\u00");
                    *at_++ = kHex[(c >> 4) & 0xF];
                    *at_++ = kHex[c & 0xF];
                } else {
                    *at_++ = c;
                }
        }
    }

    std::ostream& out_;
    std::vector<char> buffer_;
    char* at_ = nullptr;
    // Scratch for one character's UTF-8 bytes, kept as a member so its storage is reused.
    std::string utf8_;
};

// An absent country or lake is written as an empty string, as the tree writes it.
std::wstring_view NameOrEmpty(const CCountry* country) { return country ? std::wstring_view(country->name) : std::wstring_view(); }
std::wstring_view NameOrEmpty(const CLake* lake) { return lake ? std::wstring_view(lake->name) : std::wstring_view(); }

// Each writer below gives its record's members in the order of the tree's document (above).
void WriteResult(const CLogResult& result, JsonStream& json) {
    const CPlayer& player = *result.player;
    json << R"({"position":)" << result.position << R"(,"name":)" << player.name << R"(,"clanTag":)"
         << result.ClanTag() << R"(,"country":)" << NameOrEmpty(player.country) << R"(,"isLocal":)"
         << result.isLocal << R"(,"weight":)" << result.weight << R"(,"place":)" << result.place
         << R"(,"disqualified":)" << result.disqualified << R"(,"items":[)";
    // `first` puts a comma before every item but the first; each array below uses the same
    // pattern.
    bool first = true;
    for (const CLogResultItem* item : result.items.Items()) {
        if (!first) json << ",";
        json << R"({"position":)" << item->position << R"(,"fish":)"
             << item->fish->logName << R"(,"count":)" << item->count << R"(,"totalWeight":)" << item->totalWeight
             << R"(,"biggest":)" << item->biggest << "}";
        first = false;
    }
    json << "]}";
}

void WriteCompetition(const CCompetition& competition, JsonStream& json) {
    json << R"({"position":)" << competition.position << R"(,"status":)" << static_cast<int>(competition.status)
         << R"(,"gameType":)" << static_cast<int>(competition.gameType) << R"(,"competitionType":)"
         << static_cast<int>(competition.competitionType) << R"(,"season":)" << static_cast<int>(competition.season)
         << R"(,"timeOfDay":)" << static_cast<int>(competition.timeOfDay) << R"(,"iceType":)"
         << static_cast<int>(competition.iceType) << R"(,"difficulty":)" << static_cast<int>(competition.difficulty)
         << R"(,"lake":)" << NameOrEmpty(competition.lake) << R"(,"gameDateTime":)";
    // gameDateTime may be zero and is then null, while startTime is always written as a time.
    json.TimeOrNull(competition.gameDateTime);
    json << R"(,"startTime":)" << competition.startTime << R"(,"acceleratedAtMinute":)"
         << competition.acceleratedAtMinute << R"(,"minutes":)" << competition.minutes << R"(,"inResults":)"
         << competition.inResults << R"(,"inTeamPlay":)" << competition.inTeamPlay << R"(,"teamPlayName":)"
         << competition.teamPlayName << R"(,"biggestFish":)";
    // The biggest fish is its catcher's name as a string, or the null literal.
    if (const CLogResult* biggest = competition.biggestFishResult)
        json << biggest->player->name;
    else
        json << "null";
    json << R"(,"results":[)";
    bool first = true;
    for (const CLogResult* result : competition.results.Results()) {
        if (!first) json << ",";
        WriteResult(*result, json);
        first = false;
    }
    json << R"(],"entries":[)";
    first = true;
    for (const CPlayerEntry* entry : competition.entries.Entries()) {
        if (!first) json << ",";
        json << R"({"position":)" << entry->position << R"(,"kind":)" << entry->kind
             << R"(,"name":)" << entry->name << R"(,"address":)" << entry->address << "}";
        first = false;
    }
    json << "]}";
}
}  // namespace

void WriteParseRunJson(CParseThread& run, bool failed, std::ostream& out) {
    // The writer lives for this call only: its destructor flushes the rest of the document before
    // the function returns.
    JsonStream json(out);
    json << R"({"ok":)" << !failed << R"(,"errorText":)" << run.ErrorText() << R"(,"errorLineNumber":)"
         << run.ErrorLineNumber() << R"(,"stats":{"gameCount":)" << run.GameCount() << R"(,"competitionCount":)"
         << run.CompetitionCount() << R"(,"totalMinutes":)" << run.TotalMinutes() << R"(},"games":[)";
    bool firstGame = true;
    for (const auto& game : run.Games().Games()) {
        if (!firstGame) json << ",";
        json << R"({"position":)" << game->position << R"(,"status":)"
             << static_cast<int>(game->status) << R"(,"version":)" << game->version << R"(,"startTime":)"
             << game->startTime << R"(,"endTime":)";
        json.TimeOrNull(game->endTime);
        json << R"(,"playMinutes":)" << game->playMinutes << R"(,"competitions":[)";
        bool first = true;
        for (const CCompetition* competition : game->competitions.Items()) {
            if (!first) json << ",";
            WriteCompetition(*competition, json);
            // Flushing only after a whole competition keeps the buffer near 64 KiB however large
            // the log is, unless one competition alone is bigger.
            json.FlushIfLarge();
            first = false;
        }
        json << "]}";
        firstGame = false;
    }
    json << "]}";
}

}  // namespace norvalo
