#pragma once
// A game log's lines as the tests compare them: what the game wrote against what the file holds
// after the program appended its team play markers to it.
#include <string>
#include <string_view>
#include <vector>

namespace norvalo::test {

inline bool IsTeamPlayMarkerLine(std::string_view line) {
    return line.starts_with("New teamplay started [") || line.starts_with("Teamplay ended [");
}

// The lines of `bytes` as a reader of the log takes them apart (at CR LF, CR or LF), without empty
// lines and without marker lines: the game's own lines. A line the program split would show as two.
inline std::vector<std::string> GameLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    const auto end = [&] {
        if (!line.empty() && !IsTeamPlayMarkerLine(line)) lines.push_back(line);
        line.clear();
    };
    for (char c : bytes) {
        if (c == '\r' || c == '\n')
            end();
        else
            line += c;
    }
    end();
    return lines;
}

// The marker lines of `bytes` that stand on lines of their own, as the program writes them: a line
// break before and after, and before that the end of a line (or the start of the file).
inline std::vector<std::string> MarkerLines(std::string_view bytes) {
    std::vector<std::string> markers;
    for (size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 1)) {
        const std::string_view rest = bytes.substr(at + 2);
        if (!IsTeamPlayMarkerLine(rest)) continue;
        const size_t lineEnd = rest.find("\r\n");
        const bool ownLine = at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == '\r';
        if (lineEnd == std::string_view::npos || !ownLine) continue;
        markers.emplace_back(rest.substr(0, lineEnd));
    }
    return markers;
}

}  // namespace norvalo::test
