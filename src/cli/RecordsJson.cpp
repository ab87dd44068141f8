#include "cli/RecordsJson.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "log/model/LogRecords.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
Json TimeOrNull(const DateTime& time) { return time.IsZero() ? Json(nullptr) : Json(time.ToIso()); }

Json ResultToJson(const CLogResult& result) {
    Json items = Json::array();
    for (const auto& item : result.items.Items())
        items.push_back({{"position", item->position},
                         {"fish", ToUtf8(item->fish->logName)},
                         {"count", item->count},
                         {"totalWeight", item->totalWeight},
                         {"biggest", item->biggest}});
    const CPlayer& player = *result.player;
    return {{"position", result.position},
            {"name", ToUtf8(player.name)},
            {"clanTag", ToUtf8(player.clanTag)},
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
    for (const auto& result : competition.results.Results()) results.push_back(ResultToJson(*result));
    Json entries = Json::array();
    for (const auto& entry : competition.entries.Entries())
        entries.push_back({{"position", entry->position},
                           {"kind", entry->kind},
                           {"name", ToUtf8(entry->name)},
                           {"address", ToUtf8(entry->address)}});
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
// A large log's document runs to hundreds of megabytes, so the buffer is written through a plain
// pointer: each call makes room for its longest outcome once instead of growing a string by
// every character.
class JsonStream {
public:
    explicit JsonStream(std::ostream& out) : out_(out), buffer_(kFlushBytes + kRoomAhead) { at_ = buffer_.data(); }
    ~JsonStream() { Flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The key of the next member; the value follows with one of the calls below.
    // Keys are this file's own names: nothing in them needs escaping.
    void Key(std::string_view key) {
        Room(key.size() + 4);
        Separate();
        *at_++ = '"';
        Put(key);
        *at_++ = '"';
        *at_++ = ':';
        afterKey_ = true;
    }
    void Int(std::int64_t value) {
        Room(24);
        Separate();
        at_ = std::to_chars(at_, at_ + 24, value).ptr;
    }
    void Bool(bool value) {
        Room(6);
        Separate();
        Put(value ? std::string_view("true") : std::string_view("false"));
    }
    void Null() {
        Room(5);
        Separate();
        Put("null");
    }
    void String(std::string_view utf8) {
        // An escaped character takes at most six bytes.
        Room(6 * utf8.size() + 3);
        Separate();
        *at_++ = '"';
        for (const char c : utf8) PutEscaped(c);
        *at_++ = '"';
    }
    // Most characters of a log's texts stand for themselves and are copied as they are; only the
    // others are encoded (as UTF-8) and escaped.
    void String(std::wstring_view text) {
        // A character takes at most four bytes of UTF-8, or six escaped.
        Room(6 * text.size() + 3);
        Separate();
        *at_++ = '"';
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
    }
    void Member(std::string_view key, std::wstring_view text) { Key(key), String(text); }
    void Member(std::string_view key, std::int64_t value) { Key(key), Int(value); }
    void MemberBool(std::string_view key, bool value) { Key(key), Bool(value); }
    void MemberTime(std::string_view key, const DateTime& time) { Key(key), Time(time); }
    void MemberTimeOrNull(std::string_view key, const DateTime& time) {
        if (time.IsZero())
            Key(key), Null();
        else
            MemberTime(key, time);
    }

    // Hands what is written so far to the stream; called between competitions.
    void FlushIfLarge() {
        if (Written() >= kFlushBytes) Flush();
    }
    void Flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(Written()));
        at_ = buffer_.data();
    }

private:
    static constexpr size_t kFlushBytes = 1 << 16;
    // Room every call may take without asking: a competition's members stay well within it.
    static constexpr size_t kRoomAhead = 1 << 12;

    size_t Written() const { return static_cast<size_t>(at_ - buffer_.data()); }
    // Makes room for `bytes` more (a separator included).
    void Room(size_t bytes) {
        if (Written() + bytes + 1 <= buffer_.size()) return;
        const size_t written = Written();
        buffer_.resize(std::max(2 * buffer_.size(), written + bytes + 1));
        at_ = buffer_.data() + written;
    }
    void Put(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    // As DateTime::ToIso writes it, without making a string for it.
    void Time(const DateTime& time) {
        Room(32);
        Separate();
        *at_++ = '"';
        PutDigits(time.year, 4);
        *at_++ = '-';
        PutDigits(time.month, 2);
        *at_++ = '-';
        PutDigits(time.day, 2);
        *at_++ = 'T';
        PutDigits(time.hour, 2);
        *at_++ = ':';
        PutDigits(time.minute, 2);
        *at_++ = ':';
        PutDigits(time.second, 2);
        *at_++ = '"';
    }
    // A number of at least `width` digits, with leading zeros (printf's %0*d).
    void PutDigits(int value, int width) {
        if (value < 0 || value > 9999) {
            char text[16];
            const int length = std::snprintf(text, sizeof text, "%0*d", width, value);
            Put(std::string_view(text, static_cast<size_t>(length)));
            return;
        }
        char digits[4];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int pad = count; pad < width; ++pad) *at_++ = '0';
        while (count > 0) *at_++ = digits[--count];
    }

    void Open(char bracket) {
        Room(2);
        Separate();
        *at_++ = bracket;
        first_ = true;
    }
    void Close(char bracket) {
        Room(1);
        *at_++ = bracket;
        first_ = false;
    }
    // A comma before every value but the first of its container and a member's own value; the
    // caller has made room for it.
    void Separate() {
        if (afterKey_)
            afterKey_ = false;
        else if (!first_)
            *at_++ = ',';
        first_ = false;
    }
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
    std::string utf8_;
    bool first_ = true;
    bool afterKey_ = false;
};

void WriteResult(const CLogResult& result, JsonStream& json) {
    const CPlayer& player = *result.player;
    json.BeginObject();
    json.Member("position", result.position);
    json.Member("name", player.name);
    json.Member("clanTag", player.clanTag);
    json.Member("country", player.country ? std::wstring_view(player.country->name) : std::wstring_view());
    json.MemberBool("isLocal", result.isLocal);
    json.Member("weight", result.weight);
    json.Member("place", result.place);
    json.MemberBool("disqualified", result.disqualified);
    json.Key("items");
    json.BeginArray();
    for (const auto& item : result.items.Items()) {
        json.BeginObject();
        json.Member("position", item->position);
        json.Member("fish", item->fish->logName);
        json.Member("count", item->count);
        json.Member("totalWeight", item->totalWeight);
        json.Member("biggest", item->biggest);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteCompetition(const CCompetition& competition, JsonStream& json) {
    json.BeginObject();
    json.Member("position", competition.position);
    json.Member("status", static_cast<int>(competition.status));
    json.Member("gameType", static_cast<int>(competition.gameType));
    json.Member("competitionType", static_cast<int>(competition.competitionType));
    json.Member("season", static_cast<int>(competition.season));
    json.Member("timeOfDay", static_cast<int>(competition.timeOfDay));
    json.Member("iceType", static_cast<int>(competition.iceType));
    json.Member("difficulty", static_cast<int>(competition.difficulty));
    json.Member("lake", competition.lake ? std::wstring_view(competition.lake->name) : std::wstring_view());
    json.MemberTimeOrNull("gameDateTime", competition.gameDateTime);
    json.MemberTime("startTime", competition.startTime);
    json.Member("acceleratedAtMinute", competition.acceleratedAtMinute);
    json.Member("minutes", competition.minutes);
    json.MemberBool("inResults", competition.inResults);
    json.MemberBool("inTeamPlay", competition.inTeamPlay);
    json.Member("teamPlayName", competition.teamPlayName);
    if (const CLogResult* biggest = competition.biggestFishResult)
        json.Member("biggestFish", biggest->player->name);
    else
        json.Key("biggestFish"), json.Null();
    json.Key("results");
    json.BeginArray();
    for (const auto& result : competition.results.Results()) WriteResult(*result, json);
    json.EndArray();
    json.Key("entries");
    json.BeginArray();
    for (const auto& entry : competition.entries.Entries()) {
        json.BeginObject();
        json.Member("position", entry->position);
        json.Member("kind", entry->kind);
        json.Member("name", entry->name);
        json.Member("address", entry->address);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}
}  // namespace

void WriteParseRunJson(CParseThread& run, bool failed, std::ostream& out) {
    JsonStream json(out);
    json.BeginObject();
    json.MemberBool("ok", !failed);
    json.Member("errorText", run.ErrorText());
    json.Member("errorLineNumber", run.ErrorLineNumber());
    json.Key("stats");
    json.BeginObject();
    json.Member("gameCount", run.GameCount());
    json.Member("competitionCount", run.CompetitionCount());
    json.Member("totalMinutes", run.TotalMinutes());
    json.EndObject();
    json.Key("games");
    json.BeginArray();
    for (const auto& game : run.Games().Games()) {
        json.BeginObject();
        json.Member("position", game->position);
        json.Member("status", static_cast<int>(game->status));
        json.Member("version", game->version);
        json.MemberTime("startTime", game->startTime);
        json.MemberTimeOrNull("endTime", game->endTime);
        json.Member("playMinutes", game->playMinutes);
        json.Key("competitions");
        json.BeginArray();
        for (const CCompetition* competition : game->competitions.Items()) {
            WriteCompetition(*competition, json);
            json.FlushIfLarge();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace norvalo
