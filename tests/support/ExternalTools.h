#pragma once
// Runs the real programs that tests check the program's files with (xmllint, zipinfo, soffice,
// chromium) and reports what they said.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace norvalo::test {

// A path as one word for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

struct CommandResult {
    int status = -1;  // the exit status; -1 when it did not run or did not exit normally
    std::string output;  // standard output and standard error together
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline bool ProgramAvailable(const std::string& name) {
    return RunCommand("command -v " + ShellQuoted(name)).status == 0;
}

// xmllint's complaints about a file; empty when it is well-formed XML.
inline std::string XmlLintErrors(const std::filesystem::path& path) {
    const CommandResult result = RunCommand("xmllint --noout " + ShellQuoted(path.string()));
    if (result.status == 0) return {};
    return result.output.empty() ? "xmllint failed to run" : result.output;
}

}  // namespace norvalo::test
