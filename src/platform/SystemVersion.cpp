/*
 * Builds the operating-system name for the log from os-release text and uname. ParseOsRelease
 * turns the file's KEY=value lines into a map. The three-argument SystemVersionName picks the
 * distribution's name from that map and appends the kernel. The no-argument overload reads the
 * file and calls uname, then hands both to it.
 */
#include "platform/SystemVersion.h"

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/CodePage.h"

namespace norvalo {

namespace {

// KEY=value lines; values may be quoted with " or ' (backslash escapes inside double quotes).
std::map<std::string, std::string> ParseOsRelease(std::string_view text) {
    std::map<std::string, std::string> values;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        // Comment lines and lines without '=' carry no value; a key that appears twice keeps its
        // last value, because the map entry is overwritten.
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // A value is unquoted only when it opens and closes with the same quote: "Debian 12"
        // becomes Debian 12, but a value with one quote stays as written.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            const char quote = value.front();
            std::string unquoted;
            for (size_t i = 1; i + 1 < value.size(); ++i) {
                // Inside double quotes a backslash is dropped and the next character kept
                // literally, so "a\"b" gives a"b; a backslash just before the closing quote stays.
                if (quote == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
                unquoted += value[i];
            }
            value = unquoted;
        }
        values[line.substr(0, equals)] = value;
    }
    return values;
}

// A missing or unreadable file yields empty text, which the caller takes as the cue to try the
// other os-release path.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::wstring SystemVersionName(std::string_view osRelease, std::string_view kernelName,
                               std::string_view kernelRelease) {
    const auto values = ParseOsRelease(osRelease);
    std::string distribution;
    // PRETTY_NAME wins when it is non-empty; otherwise NAME is used, with VERSION appended when
    // that is non-empty, so NAME=Fedora and VERSION=39 give "Fedora 39".
    if (auto it = values.find("PRETTY_NAME"); it != values.end() && !it->second.empty()) {
        distribution = it->second;
    } else if (auto name = values.find("NAME"); name != values.end() && !name->second.empty()) {
        distribution = name->second;
        if (auto version = values.find("VERSION"); version != values.end() && !version->second.empty())
            distribution += " " + version->second;
    } else {
        distribution = "unknown Linux distribution";
    }
    std::string text = distribution;
    // The kernel part appears only when uname gave something; a release without a system name is
    // labelled Linux, so ("", "6.1") adds ", Linux 6.1".
    if (!kernelName.empty() || !kernelRelease.empty()) {
        text += ", ";
        text += kernelName.empty() ? std::string_view("Linux") : kernelName;
        if (!kernelRelease.empty()) text += " " + std::string(kernelRelease);
    }
    return FromUtf8(text);
}

std::wstring SystemVersionName() {
    std::string osRelease = ReadFile("/etc/os-release");
    if (osRelease.empty()) osRelease = ReadFile("/usr/lib/os-release");
    utsname names{};
    // When uname fails, the name carries no kernel part.
    if (::uname(&names) != 0) return SystemVersionName(osRelease, {}, {});
    return SystemVersionName(osRelease, names.sysname, names.release);
}

}  // namespace norvalo
