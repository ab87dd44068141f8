// Feeds arbitrary bytes to the log parser as the game's log, in both modes, and then as text the
// game appended to a log already read (a continue run).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/AppLog.h"
#include "log/parse/RunToEnd.h"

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
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    norvalo::CAppLog::GetInstance().Close();  // diagnostics of millions of runs would fill the disk
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One run for all inputs: compiling the line patterns per input would dwarf the parsing, and
    // a run is reused by its owner in the program too (every start resets it).
    static norvalo::CQueuedEventChannel channel;
    static norvalo::CParseThread run(channel);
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
