#pragma once
// What the grammar can decide about a line without its regular expressions, worked out ahead of
// the parser (by the thread that reads ahead, see CSK2LogFile::StartReadAhead) so that the parser
// only looks the answers up: for each pattern, either "no match", "match with these groups", or
// nothing (the expression decides when the parser asks).
#include <array>
#include <cstdint>

#include "log/parse/LineShortcuts.h"

namespace norvalo {

struct LineFacts {
    struct Match {
        std::uint8_t pattern = 0;
        GroupSpans groups{};
    };
    std::uint16_t decided = 0;  // one bit a pattern: the facts hold its outcome
    std::uint16_t matched = 0;  // of those, the patterns that match
    std::uint8_t matchCount = 0;
    // A line matches at most a few patterns (a result line is also a biggest-fish line); a further
    // match stays undecided.
    std::array<Match, 2> matches{};

    void Clear() {
        decided = matched = 0;
        matchCount = 0;
    }
    // A copy of what `other` holds, without its unused room.
    void CopyFrom(const LineFacts& other) {
        decided = other.decided;
        matched = other.matched;
        matchCount = other.matchCount;
        for (std::uint8_t i = 0; i < matchCount; ++i) matches[i] = other.matches[i];
    }
};

}  // namespace norvalo
