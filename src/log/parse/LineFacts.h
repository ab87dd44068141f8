#pragma once
// What the grammar can decide about a line without its regular expressions, worked out ahead of
// the parser (by the thread that reads ahead, see CSK2LogFile::StartReadAhead) so that the parser
// only looks the answers up: for each pattern, either "no match", "match with these groups", or
// nothing (the expression decides when the parser asks).
//
// A batch of lines carries the facts of each, and the parser's thread reads them after the reading
// thread wrote them: they are kept small, group spans as 16-bit numbers (a longer line is left
// undecided).
#include <array>
#include <cstdint>

#include "log/parse/LineShortcuts.h"

namespace norvalo {

struct LineFacts {
    static constexpr size_t kLongestLine = 0xFFFF;

    struct Match {
        std::uint8_t pattern = 0;
        std::uint8_t present = 0;  // one bit a group that took part
        std::array<std::uint16_t, 6> offset{};
        std::array<std::uint16_t, 6> length{};

        void Store(std::uint8_t matchedPattern, const GroupSpans& groups) {
            pattern = matchedPattern;
            present = 0;
            for (size_t i = 0; i < groups.size(); ++i) {
                present |= static_cast<std::uint8_t>(groups[i].matched ? 1u << i : 0u);
                offset[i] = static_cast<std::uint16_t>(groups[i].matched ? groups[i].offset : 0);
                length[i] = static_cast<std::uint16_t>(groups[i].matched ? groups[i].length : 0);
            }
        }
        void Load(GroupSpans& groups) const {
            for (size_t i = 0; i < groups.size(); ++i) groups[i] = {offset[i], length[i], ((present >> i) & 1u) != 0};
        }
    };

    std::uint16_t decided = 0;  // one bit a pattern: the facts hold its outcome
    std::uint16_t matched = 0;  // of those, the patterns that match
    std::uint8_t matchCount = 0;
    // A line matches at most a few patterns (a result line is also a biggest-fish line); a further
    // match stays undecided.
    std::array<Match, 2> matches;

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
