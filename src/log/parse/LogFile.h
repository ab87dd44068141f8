#pragma once
// Reads the game's log line by line through a large byte buffer, keeping the exact byte position of
// what it has consumed so that a later run continues where this one stopped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/parse/LineFacts.h"

namespace norvalo {

// The size of a processor cache line (x86-64 and most ARM cores).
inline constexpr size_t kCacheLineSize = 64;

// Aligned to cache lines so that its groups of members (below) stay apart from its neighbours too.
class alignas(kCacheLineSize) CSK2LogFile {
public:
    static constexpr std::uint32_t kDefaultBufferSize = 102400;
    static constexpr std::uint32_t kMinBufferSize = 51200;
    static constexpr std::uint32_t kMaxBufferSize = 5242880;
    // No line of the game's comes near this; a longer one is consumed and returned empty.
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    enum class Origin { Begin, End };

    CSK2LogFile() = default;
    ~CSK2LogFile();
    CSK2LogFile(const CSK2LogFile&) = delete;
    CSK2LogFile& operator=(const CSK2LogFile&) = delete;

    // Opens an existing file; reading stops at the size it has now.
    bool Open(const std::filesystem::path& path);
    // Returns the position as it was before closing.
    std::uint64_t Close();
    bool IsOpen() const { return fd_ >= 0; }

    // The next line, decoded from Windows-1252 and trimmed; false at the end or on a read error.
    bool ReadLine(std::wstring& out);
    // The next line without consuming it; the following ReadLine returns it again.
    bool PeekLine(std::wstring& out);

    // Work out a line's facts (called on the reading thread, so it must touch nothing shared).
    using LineJudge = std::function<void(std::wstring_view line, LineFacts& facts)>;
    // Reads, splits and decodes the rest of the open file on a thread of its own, ahead of the
    // caller, which then only takes finished lines: a full run of a large log keeps both of a
    // machine's cores busy. Each line comes with the facts `judge` found (LastLineFacts). Lines,
    // positions, line numbers and read errors are the same as without reading ahead. Not for a
    // file that holds its unterminated last line; ends with Close, Open or SetPosition.
    void StartReadAhead(LineJudge judge);
    bool ReadingAhead() const { return readingAhead_; }
    // The facts of the line the last ReadLine returned, when it came from reading ahead.
    const LineFacts* LastLineFacts() const { return lastFacts_; }

    std::uint64_t GetPosition() const;
    // The size the file had when it was opened: where reading stops.
    std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }
    // Moves the reading position; returns the new offset (not meaningful after a failure).
    std::uint64_t SetPosition(std::int64_t offset, Origin origin);
    std::uint32_t GetBufferSize() const;
    // Clamped to 51200..5242880; applies from the next Open.
    void SetBufferSize(std::uint32_t size);

    // A continue run follows a file the game is still writing: a last line without its line end
    // (or with only the CR of its CR LF) is left for the next run (ReadLine reports the end, the
    // position stays before it).
    void SetHoldUnterminatedLine(bool hold) { holdUnterminatedLine_ = hold; }

    // What Append did: wrote the text (starting at `start`), left the file alone because the game
    // is in the middle of a line, or could not open or write the file.
    struct AppendResult {
        enum class Status { Written, LineOpen, Failed };
        Status status = Status::Failed;
        std::uint64_t start = 0;
        bool Written() const { return status == Status::Written; }
    };
    enum class AppendWhen { BetweenLines, Anyway };
    // Writes `text` (in Windows-1252) at the end of the file at `path`, without disturbing an open
    // reader. The game may be writing the file at the same time: unless told to write `Anyway`,
    // the text is only written when the file ends where a line ends (see EndsBetweenLines), so that
    // it never lands inside a line the game has only half written.
    static AppendResult Append(const std::filesystem::path& path, const std::wstring& text,
                               AppendWhen when = AppendWhen::BetweenLines);
    // Whether a file whose last byte is `last` (none: an empty file) ends between two lines: after
    // a line feed, or after a carriage return (the line feed of its CR LF may still follow, and
    // every reader takes a line feed after other line ends as an empty line).
    static bool EndsBetweenLines(std::optional<char> last) { return !last || *last == '\n' || *last == '\r'; }

    int LineNumber() const { return lineNumber_; }
    // Lines before the position a run starts from; Open starts counting from it.
    void SetLineNumberBase(int lines) { lineNumberBase_ = lines; }
    // The byte offset at which the last returned line started.
    std::uint64_t LastLineStart() const { return lastLineStart_; }
    const std::wstring& ErrorText() const { return errorText_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    enum class ReadResult { Line, End, Error };
    // Appends the next line from the buffer and the file to `text`, decoded and trimmed (`length`
    // characters); advances rawPosition_. `start` gets the line's offset in the file, `number` is its
    // line number (for the warning about an over-long line).
    bool ReadDecodedLine(std::wstring& text, size_t& length, std::uint64_t& start, int number);
    // The next line's bytes into `bytes` (capped a byte past kMaxLineBytes), where its first NUL
    // lies in them (npos: none), and in `consumed` its bytes and its terminator's.
    ReadResult ReadRawLine(std::string& bytes, size_t& firstNul, std::uint64_t& consumed);
    bool FillBuffer();
    void DropBuffer();
    void SetPositionLocked(std::uint64_t position);
    void FailRead(int error);

    // Reading ahead: the reading thread fills batches of lines, the caller takes them in order.
    struct AheadLine {
        size_t offset = 0;  // in the batch's text
        size_t length = 0;
        std::uint64_t start = 0;
        std::uint64_t end = 0;  // the position after the line and its terminator
        int number = 0;
    };
    struct AheadBatch {
        std::wstring text;
        std::vector<AheadLine> lines;
        std::vector<LineFacts> facts;
        bool last = false;  // the reading ended after these lines
        int error = 0;      // ... with this read error
    };
    void ReadAheadBody(LineJudge judge, int number);
    bool TakeAheadLine(std::wstring& out);
    void StopReadAhead();

    // The members fall in three groups, each on cache lines of its own: while reading ahead, the
    // caller's thread writes the first group with every line and the reading thread the last, and
    // two threads writing one cache line slow each other down more than the work itself costs.

    // The caller's: what was taken, and the batch lines are taken from.
    int fd_ = -1;
    std::filesystem::path path_;
    // Bytes consumed, terminators included; read by the UI thread while the worker reads lines.
    std::atomic<std::uint64_t> position_{0};
    std::uint64_t lastLineStart_ = 0;
    int lineNumber_ = 0;
    int lineNumberBase_ = 0;
    std::wstring errorText_;
    std::optional<std::wstring> pushedBack_;
    std::uint64_t pushedBackBytes_ = 0;
    std::uint64_t pushedBackStart_ = 0;
    mutable std::mutex bufferSizeLock_;
    std::uint32_t bufferSize_ = kDefaultBufferSize;
    bool readingAhead_ = false;  // set before the thread starts, cleared after it ended
    std::thread aheadThread_;
    std::unique_ptr<AheadBatch> aheadCurrent_;  // the batch the caller takes lines from
    size_t aheadNext_ = 0;
    bool aheadEnded_ = false;
    const LineFacts* lastFacts_ = nullptr;

    // Both threads': the hand-over of batches.
    alignas(kCacheLineSize) std::mutex aheadLock_;
    std::condition_variable aheadChanged_;
    std::deque<std::unique_ptr<AheadBatch>> aheadFull_;   // read, in order
    std::vector<std::unique_ptr<AheadBatch>> aheadFree_;  // taken, for reuse
    bool aheadStop_ = false;

    // The splitter's (the reading thread's while it reads ahead): the file's bytes and the lines cut from them.
    alignas(kCacheLineSize) std::uint64_t readOffset_ = 0;  // file offset of the next byte to read into the buffer
    std::uint64_t rawPosition_ = 0;  // bytes split into lines so far (ahead of position_ while reading ahead)
    std::uint64_t sizeAtOpen_ = 0;
    // Read with every line, so it sits with the splitter's members: on the caller's cache line it
    // would cost the reading thread a transfer between cores for every line. Set only while no
    // reading thread runs (a holding reader does not read ahead).
    bool holdUnterminatedLine_ = false;
    std::vector<char> buffer_;
    size_t cursor_ = 0;     // first unread byte in buffer_
    size_t bufferEnd_ = 0;  // one past the last byte read into buffer_
    // Where the next CR / LF / NUL lies in the unread bytes (npos: none left in this buffer; unset: not searched).
    std::optional<size_t> nextCr_;
    std::optional<size_t> nextLf_;
    std::optional<size_t> nextNul_;
    std::string lineBytes_;  // reused between lines
    int readError_ = 0;      // set instead of closing while the reading thread reads
};

}  // namespace norvalo
