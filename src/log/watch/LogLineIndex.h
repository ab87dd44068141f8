#pragma once
// Where each line of a text file starts, so that a view can show any part of a log of hundreds of
// megabytes by reading only the lines on screen. The index is built by one fast scan of the file
// and follows it while it grows: appended bytes extend it (a last line without its end grows in
// place), a file cut short, replaced or rewritten is indexed again from the start.
//
// Lines end with CR LF, a lone LF or a lone CR, as the log reader counts them, so that line N here
// is line N of a parse run over a file with one kind of line end. Bytes are Windows-1252.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo {

// The start offsets of the lines, four bytes a line: offsets are kept relative to the first line
// of each block of lines. A block whose lines span more than 4 GiB keeps full offsets.
class CLineOffsets {
public:
    static constexpr std::size_t kBlockLines = 65536;

    void Add(std::uint64_t offset);
    std::uint64_t operator[](std::size_t line) const;
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    std::uint64_t Back() const { return (*this)[size_ - 1]; }
    void Clear();
    // Bytes held, for the memory figures.
    std::size_t MemoryBytes() const;

private:
    struct Block {
        std::uint64_t base = 0;
        std::vector<std::uint32_t> relative;  // used while every offset fits
        std::vector<std::uint64_t> full;      // used once one does not
    };
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t size_ = 0;
};

class CLogLineIndex {
public:
    // What Refresh found.
    enum class Change {
        None,       // nothing new
        Appended,   // bytes were added: more lines, or a longer last line
        Truncated,  // the file is shorter than what was indexed: indexed again
        Replaced,   // another file at the path, or one rewritten in place: indexed again
        Created,    // the file appeared after it had been missing: indexed
        Removed,    // the file is gone: the index is empty
        Failed,     // the file could not be opened or read: the index is as it was (ErrorText)
    };

    CLogLineIndex() = default;
    ~CLogLineIndex();
    CLogLineIndex(const CLogLineIndex&) = delete;
    CLogLineIndex& operator=(const CLogLineIndex&) = delete;

    // Indexes the file from the start. False when it cannot be opened or read (ErrorText); the index
    // is then empty, and a later Refresh picks the file up when it appears.
    bool Open(const std::filesystem::path& path);
    // Brings the index up to the file as it is now.
    Change Refresh();
    // Forgets the file.
    void Close();

    const std::filesystem::path& Path() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }
    std::size_t LineCount() const { return starts_.Size(); }
    // Bytes of the file the index covers.
    std::uint64_t IndexedSize() const { return indexedSize_; }
    // The longest line's bytes (with its line end), for the width of a view.
    std::uint64_t LongestLineBytes() const { return longestLine_; }
    // What went wrong last (Open false, Refresh Failed), with the system's message.
    enum class Failure { None, Open, Read, OutOfMemory };
    Failure LastFailure() const { return failure_; }
    const std::wstring& ErrorText() const { return errorText_; }
    std::size_t MemoryBytes() const { return starts_.MemoryBytes(); }

    // The bytes of line `line` (0-based) without its line end, at most `maxBytes` of them; empty
    // when the line does not exist or cannot be read.
    std::string LineBytes(std::size_t line, std::size_t maxBytes = SIZE_MAX) const;
    // The lines [first, first + count) as text (those that exist), each cut to `maxBytes` bytes.
    std::vector<std::wstring> Lines(std::size_t first, std::size_t count, std::size_t maxBytes = SIZE_MAX) const;
    // Calls `visit` with the bytes of each line of [first, first + count) that exists, without its
    // line end and cut to `maxBytes`, reading megabytes of the file at a time.
    void VisitLines(std::size_t first, std::size_t count, std::size_t maxBytes,
                    const std::function<void(std::string_view)>& visit) const;
    // Where the line (0-based) starts and where the next one does (the indexed size after the last).
    std::uint64_t LineStart(std::size_t line) const { return starts_[line]; }
    std::uint64_t LineEnd(std::size_t line) const;

private:
    struct FileState {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
    };

    // Opens the file at the path and indexes it whole. A file that cannot be opened leaves the index
    // as it was; one that cannot be read leaves it empty.
    bool OpenAndScan();
    // Indexes the bytes [indexedSize_, end) of the open file.
    bool ScanTo(std::uint64_t end);
    void ScanBytes(std::string_view bytes, std::uint64_t offset);
    bool TailStillMatches() const;
    void Reset();
    void SetError(Failure failure, int error);
    static std::string_view WithoutLineEnd(std::string_view bytes);

    std::filesystem::path path_;
    int fd_ = -1;
    FileState state_;  // of the open file when it was indexed up to indexedSize_
    CLineOffsets starts_;
    std::uint64_t indexedSize_ = 0;
    std::uint64_t longestLine_ = 0;
    bool lineOpen_ = false;   // the last line has no line end yet
    bool pendingCr_ = false;  // the indexed bytes end with a CR: an LF after it belongs to that line end
    std::string tail_;        // the last indexed bytes, to tell an append from a rewrite
    Failure failure_ = Failure::None;
    std::wstring errorText_;
};

}  // namespace norvalo
