/*
 * Reports a command's file problems on the error stream, one message each: CheckOutputFile refuses
 * an output before any work is done, and PrintLogFailure describes a log run that failed.
 */
#include "cli/CliFiles.h"

#include <ostream>
#include <system_error>

#include "cli/CliArguments.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/FileChecks.h"
#include "platform/FileReplace.h"

namespace norvalo {

bool CheckOutputFile(std::string_view command, const std::filesystem::path& output, std::string_view outputRole,
                     const std::vector<NamedFile>& inputs, std::ostream& err) {
    for (const NamedFile& input : inputs) {
        // Inputs with an empty path, ones the command was not given, are skipped; the first input
        // that is the same file as the output ends the check.
        if (input.path.empty() || !IsSameFile(output, input.path)) continue;
        err << ErrorPrefix(command) << "the " << outputRole << " " << output.string() << " is the " << input.role
            << " " << input.path.string() << " itself; nothing was written\n";
        return false;
    }
    std::error_code error;
    if (!CheckReplaceable(output, error)) {
        err << ErrorPrefix(command) << "the " << outputRole << " " << output.string()
            << " cannot be replaced: " << ToUtf8(ReplaceFailureText(output, error)) << "\n";
        return false;
    }
    return true;
}

void PrintLogFailure(std::string_view command, const std::filesystem::path& log, const CParseThread& run,
                     std::ostream& err) {
    err << ErrorPrefix(command) << log.string() << ": ";
    // A line number below 1 means the run stopped before any line, so the log could not be read at
    // all.
    if (run.ErrorLineNumber() < 1) {
        err << "cannot be read: " << ToUtf8(run.ErrorText()) << "\n";
        return;
    }
    err << "parsing failed: " << ToUtf8(run.ErrorText()) << " (Rivi " << run.ErrorLineNumber() << ")";
    if (!run.ErrorLine().empty()) err << "\n  " << ToUtf8(run.ErrorLine());
    err << "\n";
}

}  // namespace norvalo
