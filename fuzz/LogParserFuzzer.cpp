// Feeds arbitrary bytes to the log parser as the game's log, in both modes, and then as text the
// game appended to a log already read (a continue run). Every line of the input is also matched
// against every line pattern with the shortcuts and with the regular expressions alone: any
// difference in the outcome or in a group is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/AppLog.h"
#include "log/parse/LogGrammar.h"
#include "log/parse/RunToEnd.h"
#include "platform/CodePage.h"
#include "platform/TextCase.h"

namespace {
const std::filesystem::path& LogPath() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("norvalo-fuzz-" + std::to_string(::getpid()) + ".txt");
    return path;
}

void WriteLog(const uint8_t* data, size_t size, std::ios::openmode mode) {
    std::ofstream file(LogPath(), std::ios::binary | mode);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// One line, trimmed as the reader gives it, through the shortcuts, the expressions alone and the
// answers decided ahead as the reading thread decides them.
void CompareShortcutsWithExpressions(const std::wstring& line) {
    static norvalo::CLogGrammar fast;
    static norvalo::CLogGrammar slow = [] {
        norvalo::CLogGrammar grammar;
        grammar.SetShortcutsEnabled(false);
        return grammar;
    }();
    static norvalo::CLogGrammar ahead;
    static const norvalo::CWordRegexTraits traits;
    norvalo::LineFacts facts;
    norvalo::CLogGrammar::DecideAhead(line, traits, facts);
    ahead.UseFacts(line, &facts);
    for (int p = 0; p < static_cast<int>(norvalo::LinePattern::Count); ++p) {
        const auto pattern = static_cast<norvalo::LinePattern>(p);
        const bool a = fast.Match(pattern, line);
        const bool b = slow.Match(pattern, line);
        const bool c = ahead.Match(pattern, line);
        bool same = a == b && c == b;
        for (int group = 1; same && a && group <= 5; ++group)
            same = fast.GroupView(group) == slow.GroupView(group) && ahead.GroupView(group) == slow.GroupView(group);
        if (!same) {
            std::fprintf(stderr, "pattern %d disagrees on \"%s\"\n", p, norvalo::ToUtf8(line).c_str());
            std::abort();
        }
    }
    ahead.UseFacts(line, nullptr);
}

// The lines as the reader splits them: at CR, LF or CR LF; a NUL ends what the line shows.
void CompareLines(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t begin = 0;
    while (begin <= bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = bytes.size();
        std::string_view raw = std::string_view(bytes).substr(begin, end - begin);
        raw = raw.substr(0, raw.find('\0'));
        CompareShortcutsWithExpressions(std::wstring(norvalo::TrimView(norvalo::DecodeWindows1252(raw))));
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        begin = end + 1;
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    norvalo::CAppLog::GetInstance().Close();  // diagnostics of millions of runs would fill the disk
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One run for all inputs: compiling the line patterns per input would dwarf the parsing, and
    // a run is reused by its owner in the program too (every start resets it).
    CompareLines(data, size);
    static norvalo::CQueuedEventChannel channel;
    static norvalo::CParseThread run(channel);
    // Half the inputs are read on the second thread, as a large log is.
    run.SetReadAheadFrom(size % 2 == 0 ? 0 : UINT64_MAX);
    for (const bool lenient : {false, true}) {
        WriteLog(data, size, std::ios::trunc);
        norvalo::RunToEnd(run, channel, LogPath(), lenient);
    }
    // The first half is the log as it was read; the second half is what the game wrote next.
    const size_t half = size / 2;
    WriteLog(data, half, std::ios::trunc);
    norvalo::RunToEnd(run, channel, LogPath(), true);
    WriteLog(data + half, size - half, std::ios::app);
    run.Continue();
    channel.Pump();
    return 0;
}
