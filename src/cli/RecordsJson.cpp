#include "cli/RecordsJson.h"

#include <charconv>
#include <ostream>
#include <string_view>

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
class JsonStream {
public:
    explicit JsonStream(std::ostream& out) : out_(out) {}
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
        Separate();
        buffer_ += '"';
        buffer_ += key;
        buffer_ += "\":";
        afterKey_ = true;
    }
    void Int(std::int64_t value) {
        Separate();
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        buffer_.append(digits, end);
    }
    void Bool(bool value) {
        Separate();
        buffer_ += value ? "true" : "false";
    }
    void Null() {
        Separate();
        buffer_ += "null";
    }
    void String(std::string_view utf8) {
        Separate();
        AppendString(utf8);
    }
    // Most characters of a log's texts stand for themselves: they are copied a run at a time, and
    // only the others are encoded (as UTF-8) and escaped one by one.
    void String(std::wstring_view text) {
        Separate();
        buffer_ += '"';
        size_t i = 0;
        while (i < text.size()) {
            size_t plain = i;
            while (plain < text.size() && StandsForItself(text[plain])) ++plain;
            if (plain > i) {
                const size_t at = buffer_.size();
                buffer_.resize(at + (plain - i));
                char* to = buffer_.data() + at;
                for (size_t k = i; k < plain; ++k) *to++ = static_cast<char>(text[k]);
                i = plain;
            }
            if (i < text.size()) {
                utf8_.clear();
                AppendUtf8(utf8_, static_cast<char32_t>(text[i++]));
                AppendEscaped(utf8_);
            }
        }
        buffer_ += '"';
    }
    void Member(std::string_view key, std::wstring_view text) { Key(key), String(text); }
    void Member(std::string_view key, std::int64_t value) { Key(key), Int(value); }
    void MemberBool(std::string_view key, bool value) { Key(key), Bool(value); }
    void MemberTime(std::string_view key, const DateTime& time) { Key(key), String(std::string_view(time.ToIso())); }
    void MemberTimeOrNull(std::string_view key, const DateTime& time) {
        if (time.IsZero())
            Key(key), Null();
        else
            MemberTime(key, time);
    }

    // Hands what is written so far to the stream; called between competitions.
    void FlushIfLarge() {
        if (buffer_.size() >= kFlushBytes) Flush();
    }
    void Flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t kFlushBytes = 1 << 16;

    void Open(char bracket) {
        Separate();
        buffer_ += bracket;
        first_ = true;
    }
    void Close(char bracket) {
        buffer_ += bracket;
        first_ = false;
    }
    // A comma before every value but the first of its container and a member's own value.
    void Separate() {
        if (afterKey_)
            afterKey_ = false;
        else if (!first_)
            buffer_ += ',';
        first_ = false;
    }
    static bool StandsForItself(wchar_t c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    void AppendString(std::string_view utf8) {
        buffer_ += '"';
        AppendEscaped(utf8);
        buffer_ += '"';
    }
    void AppendEscaped(std::string_view utf8) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (const char c : utf8) {
            switch (c) {
                case '"': buffer_ += "\\\""; break;
                case '\\': buffer_ += "\\\\"; break;
                case '\b': buffer_ += "\\b"; break;
                case '\f': buffer_ += "\\f"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\r': buffer_ += "\\r"; break;
                case '\t': buffer_ += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        buffer_ += "\\u00";
                        buffer_ += kHex[(c >> 4) & 0xF];
                        buffer_ += kHex[c & 0xF];
                    } else {
                        buffer_ += c;
                    }
            }
        }
    }

    std::ostream& out_;
    std::string buffer_;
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
