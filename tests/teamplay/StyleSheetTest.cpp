// The shipped style sheet of the team play results page: it parses as CSS, it stands alone, it
// can be embedded unescaped in the XHTML page, and its selectors match exactly the classes and
// ids that the page writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/SourceTree.h"

namespace norvalo {
namespace {

// Every class the results page writes, on header cells, data cells, spans, headings and the
// folding wrappers of a game.
const std::set<std::string> kPageClasses = {
    // Team standings.
    "tp_overallheader", "tp_overallteamname", "tp_overallpoints", "tp_overallweight",
    "tp_overallcap", "tp_overallteamnametext", "tp_overallpointstext", "tp_overallweighttext",
    "tp_overallcaptext", "tp_overallteamnametextinactive", "tp_overallpointstextinactive",
    "tp_overallweighttextinactive", "tp_overallcaptextinactive",
    // Players' scoreboard.
    "tp_scoreboardheader", "tp_scoreboardplayername", "tp_scoreboardteamname",
    "tp_scoreboardpoints", "tp_scoreboardweight", "tp_scoreboardcap",
    "tp_scoreboardplayernametext", "tp_scoreboardteamnametext", "tp_scoreboardpointstext",
    "tp_scoreboardweighttext", "tp_scoreboardcaptext", "tp_scoreboardplayernametextinactive",
    "tp_scoreboardteamnametextinactive", "tp_scoreboardpointstextinactive",
    "tp_scoreboardweighttextinactive", "tp_scoreboardcaptextinactive",
    // One game and its results.
    "tp_lakename", "plusminus", "gamewrapper", "tp_lakeheader", "tp_playername", "tp_teamname",
    "tp_playerresult", "tp_playernametext", "tp_teamnametext", "tp_playerresulttext",
    "tp_playernametextdisq", "tp_playerteamnametextdisq", "tp_playerresulttextdisq",
    // Each player's catch by species.
    "resultwrapper", "tp_playerresultname", "tp_playerresultsheader", "tp_playerresultsfish",
    "tp_playerresultscount", "tp_playerresultsweight", "tp_playerresultsbiggest",
    "tp_playerresultsaverage", "tp_playerresultsfishtext", "tp_playerresultscounttext",
    "tp_playerresultsweighttext", "tp_playerresultsbiggesttext", "tp_playerresultsaveragetext",
};

// Every element id the results page writes.
const std::set<std::string> kPageIds = {
    "tp_container", "tp_content",         "tp_title",         "tp_count",
    "tp_time",      "tp_resultstitle",    "tp_scoreboardtitle", "tp_gamestitle",
};

std::string ReadSheet() {
    const std::filesystem::path path = test::SourceTreePath("data/data/teamlaystyles.css");
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct Rule {
    std::string prelude;  // a selector list, or an at-rule such as "@media print"
    std::string body;     // declarations of a style rule; nested rules of an at-rule
};

// The sheet split into rules, with comments removed. Structural faults (an unclosed comment,
// a closing brace without an opening one, braces left open at the end, text after the last
// rule) are collected in `faults`.
struct ParsedSheet {
    std::vector<Rule> rules;
    std::vector<std::string> faults;
};

ParsedSheet Parse(const std::string& sheet) {
    ParsedSheet parsed;
    std::string text;
    for (size_t at = 0; at < sheet.size();) {
        if (sheet.compare(at, 2, "/*") == 0) {
            const size_t end = sheet.find("*/", at + 2);
            if (end == std::string::npos) {
                parsed.faults.push_back("comment without end at byte " + std::to_string(at));
                break;
            }
            text += ' ';
            at = end + 2;
        } else {
            text += sheet[at++];
        }
    }

    struct Open {
        std::string prelude;
        size_t bodyStart;
    };
    std::vector<Open> open;
    size_t segmentStart = 0;  // where the text since the last brace or semicolon begins
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '{') {
            open.push_back({Trim(text.substr(segmentStart, at - segmentStart)), at + 1});
            segmentStart = at + 1;
        } else if (text[at] == '}') {
            if (open.empty()) {
                parsed.faults.push_back("'}' without '{' at byte " + std::to_string(at));
                segmentStart = at + 1;
                continue;
            }
            parsed.rules.push_back(
                {open.back().prelude, text.substr(open.back().bodyStart, at - open.back().bodyStart)});
            open.pop_back();
            segmentStart = at + 1;
        } else if (text[at] == ';' && open.empty()) {
            segmentStart = at + 1;  // a statement at-rule such as @charset
        }
    }
    if (!open.empty())
        parsed.faults.push_back(std::to_string(open.size()) + " '{' left open, innermost after \"" +
                                open.back().prelude + "\"");
    else if (!Trim(text.substr(segmentStart)).empty())
        parsed.faults.push_back("text after the last rule: " + Trim(text.substr(segmentStart)));
    return parsed;
}

bool IsStyleRule(const Rule& rule) { return !rule.prelude.empty() && rule.prelude[0] != '@'; }

// The names that the style rules' selectors use after `sigil` ('.' for classes, '#' for ids).
std::set<std::string> SelectorNames(const ParsedSheet& parsed, char sigil) {
    const std::regex name(std::string("\\") + sigil + "([A-Za-z_][-A-Za-z0-9_]*)");
    std::set<std::string> names;
    for (const Rule& rule : parsed.rules) {
        if (!IsStyleRule(rule)) continue;
        for (std::sregex_iterator it(rule.prelude.begin(), rule.prelude.end(), name), end;
             it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

TEST(StyleSheet, IsWellFormed) {
    const ParsedSheet parsed = Parse(ReadSheet());
    EXPECT_TRUE(parsed.faults.empty()) << ::testing::PrintToString(parsed.faults);
    EXPECT_FALSE(parsed.rules.empty());
    for (const Rule& rule : parsed.rules) {
        EXPECT_FALSE(rule.prelude.empty()) << "a rule without selector: {" << rule.body << "}";
        if (!IsStyleRule(rule)) continue;
        // Every declaration is "name: value". A missing semicolon joins two declarations and
        // shows up as a second colon; a stray brace inside a style rule would be a nested rule.
        std::istringstream body(rule.body);
        for (std::string declaration; std::getline(body, declaration, ';');) {
            declaration = Trim(declaration);
            if (declaration.empty()) continue;
            static const std::regex shape(R"(-?[a-z][-a-z]*\s*:\s*[^:{}\s][^:{}]*)");
            EXPECT_TRUE(std::regex_match(declaration, shape))
                << "in \"" << rule.prelude << "\": \"" << declaration << "\"";
        }
    }
}

TEST(StyleSheet, StandsAloneAndEmbedsUnescaped) {
    std::string sheet = ReadSheet();
    std::transform(sheet.begin(), sheet.end(), sheet.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The page goes to a web server on its own, and the sheet is copied unescaped into the
    // style element of an XHTML page.
    const struct {
        const char* text;
        const char* why;
    } forbidden[] = {
        {"@import", "loads another sheet"},
        {"url(", "loads a font or an image"},
        {"@font-face", "defines a downloaded font"},
        {"<", "ends the style element or breaks the XHTML"},
        {"&", "starts an entity reference in XHTML"},
        {"]]>", "is not allowed in XHTML text"},
    };
    for (const auto& entry : forbidden)
        EXPECT_EQ(sheet.find(entry.text), std::string::npos)
            << "the sheet contains \"" << entry.text << "\", which " << entry.why;
    for (unsigned char c : sheet)
        EXPECT_LT(c, 0x80) << "the sheet must stay ASCII, whatever charset the server announces";
}

TEST(StyleSheet, StylesEveryClassAndIdOfThePage) {
    const ParsedSheet parsed = Parse(ReadSheet());
    const struct {
        char sigil;
        const std::set<std::string>& page;
    } kinds[] = {{'.', kPageClasses}, {'#', kPageIds}};
    for (const auto& kind : kinds) {
        const std::set<std::string> used = SelectorNames(parsed, kind.sigil);
        for (const std::string& name : kind.page)
            EXPECT_TRUE(used.count(name)) << "no selector for " << kind.sigil << name;
        // A name the page never writes is a misspelt selector that styles nothing.
        for (const std::string& name : used)
            EXPECT_TRUE(kind.page.count(name)) << "unknown selector " << kind.sigil << name;
    }
}

// The lists above are the names the page really writes: every class and id of the reviewed page
// (which shows every kind of row) is in them, and each of them appears there.
TEST(StyleSheet, PageWritesExactlyTheListedNames) {
    const std::filesystem::path page = test::SourceTreePath("tests/teamplay/golden/results.html");
    std::ifstream in(page, std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << page;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    const struct {
        const char* attribute;
        const std::set<std::string>& listed;
    } kinds[] = {{"class", kPageClasses}, {"id", kPageIds}};
    for (const auto& kind : kinds) {
        std::set<std::string> written;
        const std::regex pattern(std::string(" ") + kind.attribute + "=\"([^\"]*)\"");
        for (auto match = std::sregex_iterator(html.begin(), html.end(), pattern); match != std::sregex_iterator(); ++match)
            written.insert((*match)[1]);
        for (const std::string& name : written) EXPECT_TRUE(kind.listed.count(name)) << "page writes " << name;
        for (const std::string& name : kind.listed) EXPECT_TRUE(written.count(name)) << "page never writes " << name;
    }
}

}  // namespace
}  // namespace norvalo
