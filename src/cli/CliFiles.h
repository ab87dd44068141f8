#pragma once
// The checks a command makes on the files it is given before it does any work: an output that is
// one of its own inputs (compared as files: a link or another name of the same file counts) or that
// cannot be replaced is refused, so that nothing the user had is lost.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo {

class CParseThread;

// An input the command reads, with what it is to the user ("log", "settings file").
struct NamedFile {
    std::filesystem::path path;
    std::string role;
};

// False (and why on `err`) when `output` is one of `inputs` or cannot be replaced (a folder, a
// named pipe or device, a read-only file, a loop of links).
bool CheckOutputFile(std::string_view command, const std::filesystem::path& output, std::string_view outputRole,
                     const std::vector<NamedFile>& inputs, std::ostream& err);

// A log that did not parse, on `err`: the file and the system's reason when it could not be read;
// the file, the parser's Finnish text, its line number and the line itself otherwise.
void PrintLogFailure(std::string_view command, const std::filesystem::path& log, const CParseThread& run,
                     std::ostream& err);

}  // namespace norvalo
