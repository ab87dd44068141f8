/*
 * Reads the game's log a line at a time: FillBuffer fills a byte buffer with pread, never past the
 * size the file had at Open, and ReadRawLine splits it at CR, CR LF or LF. ReadDecodedLine then
 * decodes each line from Windows-1252 and trims it. GetPosition counts only the bytes of whole
 * lines handed out, while rawPosition_ counts the bytes split so far; PeekLine rolls the position
 * back and keeps the line for the next ReadLine. StartReadAhead moves the splitting onto a thread
 * that fills batches, which TakeAheadLine hands out in order, so anything that resets the
 * splitter's state calls StopReadAhead first. Append is static and writes text at the end of a
 * file without touching any reader.
 */
#include "log/parse/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/AppLog.h"
#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
// In the nextCr_/nextLf_/nextNul_ caches this means "searched, none left in this buffer", as
// opposed to an empty optional, which means "not searched yet".
constexpr size_t kNone = static_cast<size_t>(-1);

// Searches buffer[from, end) and returns the byte's offset from the start of the buffer, not from
// `from`: in "ab\rc" with from 1, a search for '\r' gives 2.
std::optional<size_t> FindByte(const std::vector<char>& buffer, size_t from, size_t end, char byte) {
    const void* found = std::memchr(buffer.data() + from, byte, end - from);
    return found ? static_cast<const char*>(found) - buffer.data() : kNone;
}
}  // namespace

// The reading thread reads through fd_ and buffer_, so it is joined before the descriptor goes
// away.
CSK2LogFile::~CSK2LogFile() {
    StopReadAhead();
    if (fd_ >= 0) ::close(fd_);
}

bool CSK2LogFile::Open(const std::filesystem::path& path) {
    auto& log = CAppLog::GetInstance();
    log.Print(L"Opening file: %s\n", PathToText(path));
    // Runs before fd_ and the buffer are reset, because a running thread would still be using
    // them.
    StopReadAhead();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    DropBuffer();
    pushedBack_.reset();
    // Counting starts from the base, so a run that continues a file numbers its lines as if it had
    // read the file from the beginning.
    lineNumber_ = lineNumberBase_;
    try {
        // One byte more than the buffer size, for the NUL that FillBuffer writes after the bytes
        // it reads: the default size of 102400 gives 102401 bytes.
        buffer_.assign(static_cast<size_t>(GetBufferSize()) + 1, 0);
    } catch (const std::bad_alloc&) {
        log.PrintError(L"Could not allocate reading buffer for file: %s, OUT OF MEMORY!!!\n", PathToText(path));
        return false;
    }
    // Only a plain file: a named pipe would block the open, and the log is read again and again.
    std::error_code error;
    const int fd = OpenRegularFileForReading(path, error);
    struct stat info {};
    // The size taken here is where reading stops, and bytes the game appends later wait for the
    // next Open.
    if (fd >= 0 && ::fstat(fd, &info) != 0) error = LastSystemError();
    if (error) {
        if (fd >= 0) ::close(fd);
        // Swapping with an empty vector gives the memory back, which clear would not.
        std::vector<char>().swap(buffer_);
        errorText_ = SystemErrorText(error);
        log.Print(L"Could not open file: %s, %s\n", PathToText(path), errorText_);
        return false;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    // Every read is bounded by this, and readOffset_, rawPosition_ and position_ all start at zero
    // together.
    sizeAtOpen_ = static_cast<std::uint64_t>(info.st_size);
    readOffset_ = 0;
    SetPositionLocked(0);
    rawPosition_ = 0;
    lastLineStart_ = 0;
    errorText_.clear();
    path_ = path;
    return true;
}

std::uint64_t CSK2LogFile::Close() {
    StopReadAhead();
    // The thread is stopped first, so the position covers only the lines the caller took, and it
    // is read before the reset sets it to 0.
    const std::uint64_t position = GetPosition();
    if (fd_ < 0) return position;
    ::close(fd_);
    fd_ = -1;
    SetPositionLocked(0);
    sizeAtOpen_ = 0;
    readOffset_ = 0;
    DropBuffer();
    std::vector<char>().swap(buffer_);
    pushedBack_.reset();
    CAppLog::GetInstance().Print(L"File closed: %s\n", PathToText(path_));
    path_.clear();
    return position;
}

bool CSK2LogFile::ReadLine(std::wstring& out) {
    // Cleared first so that a batch line's facts never go with a later line; only TakeAheadLine
    // sets it again.
    lastFacts_ = nullptr;
    // A line from PeekLine is handed back with the start and byte count recorded when it was
    // peeked, and lineNumber_ already counts it.
    if (pushedBack_) {
        out = std::move(*pushedBack_);
        pushedBack_.reset();
        lastLineStart_ = pushedBackStart_;
        SetPositionLocked(GetPosition() + pushedBackBytes_);
        return true;
    }
    out.clear();
    if (fd_ < 0) return false;
    // While the thread runs, the splitter's state belongs to it, and this thread only takes
    // finished lines.
    if (readingAhead_) return TakeAheadLine(out);
    std::uint64_t start = 0;
    size_t length = 0;
    if (!ReadDecodedLine(out, length, start, lineNumber_ + 1)) return false;
    // position_ only moves to the end of a whole line, so it never points inside one.
    SetPositionLocked(rawPosition_);
    lastLineStart_ = start;
    ++lineNumber_;
    return true;
}

bool CSK2LogFile::ReadDecodedLine(std::wstring& text, size_t& length, std::uint64_t& start, int number) {
    start = rawPosition_;
    // A file that has grown still ends here, at the size it had at Open.
    if (start >= sizeAtOpen_) return false;

    std::uint64_t consumed = 0;
    size_t firstNul = std::string::npos;
    const ReadResult result = ReadRawLine(lineBytes_, firstNul, consumed);
    // A Line result always consumes at least its terminator, so consumed == 0 means nothing was
    // left.
    if (result == ReadResult::Error || consumed == 0) return false;
    // When holding, the bytes of an unterminated last line are not accepted and rawPosition_ stays
    // before them.
    if (result == ReadResult::End && holdUnterminatedLine_) return false;
    // A carriage return that ends what is there yet may be the first half of the game's CR LF.
    if (holdUnterminatedLine_ && start + consumed == sizeAtOpen_ && buffer_[cursor_ - 1] == '\r') return false;

    // rawPosition_ advances only once the line has been accepted.
    rawPosition_ = start + consumed;
    // The bytes are capped one past the limit, so a size above it means the line was longer; it is
    // still consumed, but comes back empty.
    if (lineBytes_.size() > kMaxLineBytes) {
        CAppLog::GetInstance().PrintWarning(L"%s [line %d] - %s\n", std::wstring(L"SK2 LOG"), number,
                                            std::wstring(L"Over-long line skipped"));
        lineBytes_.clear();
    }
    // The text is appended after what is already there, so reading ahead packs a whole batch into
    // one string, and `offset` is where this line begins.
    const size_t offset = text.size();
    // Only the bytes before the first NUL are decoded; with no NUL, substr(0, npos) keeps all of
    // them.
    AppendWindows1252(std::string_view(lineBytes_).substr(0, firstNul), text);
    const std::wstring_view decoded = std::wstring_view(text).substr(offset);
    const std::wstring_view trimmed = TrimView(decoded);
    // The line is trimmed in place: with " ab " decoded at offset 10, one character is erased at
    // 10 and the text is cut to 12 characters.
    if (trimmed.size() != decoded.size()) {
        const size_t leading = static_cast<size_t>(trimmed.data() - decoded.data());
        text.erase(offset, leading);
        text.resize(offset + trimmed.size());
    }
    length = text.size() - offset;
    return true;
}

bool CSK2LogFile::PeekLine(std::wstring& out) {
    // Peeking again returns the same line without reading.
    if (pushedBack_) {
        out = *pushedBack_;
        return true;
    }
    // The line is read in the usual way, then the position is put back; its bytes and start are
    // kept so that ReadLine can move forward again.
    const std::uint64_t before = GetPosition();
    if (!ReadLine(out)) return false;
    pushedBack_ = out;
    pushedBackBytes_ = GetPosition() - before;
    pushedBackStart_ = lastLineStart_;
    SetPositionLocked(before);
    return true;
}

CSK2LogFile::ReadResult CSK2LogFile::ReadRawLine(std::string& bytes, size_t& firstNul, std::uint64_t& consumed) {
    bytes.clear();
    firstNul = std::string::npos;
    consumed = 0;
    // Copies buffer[from, to) into the line, keeping at most kMaxLineBytes + 1 bytes; all of them
    // count as consumed, kept or not.
    auto gather = [&](size_t from, size_t to) {
        // A NUL is looked for once in each buffer rather than in every line: lines rarely hold one.
        if (!nextNul_ || (*nextNul_ != kNone && *nextNul_ < from)) nextNul_ = FindByte(buffer_, from, bufferEnd_, '\0');
        // The NUL's index within `bytes`, which may already hold the first part of the line from
        // an earlier buffer.
        if (firstNul == std::string::npos && *nextNul_ < to) firstNul = bytes.size() + (*nextNul_ - from);
        // This room lets the line reach exactly kMaxLineBytes + 1 bytes, which is how
        // ReadDecodedLine tells that it was too long.
        const size_t room = bytes.size() <= kMaxLineBytes ? kMaxLineBytes + 1 - bytes.size() : 0;
        bytes.append(buffer_.data() + from, std::min(to - from, room));
        consumed += to - from;
    };
    for (;;) {
        if (cursor_ == bufferEnd_) {
            if (fd_ < 0) return ReadResult::Error;
            // A line without a terminator at the end of the file comes back as End with its bytes
            // gathered, and ReadDecodedLine accepts it unless it is holding.
            const std::uint64_t remaining = sizeAtOpen_ > readOffset_ ? sizeAtOpen_ - readOffset_ : 0;
            if (remaining == 0 || !FillBuffer())
                return fd_ < 0 || readError_ ? ReadResult::Error : ReadResult::End;
        }
        // A carriage return ends the line; only a buffer without one is searched for a line feed.
        if (!nextCr_) nextCr_ = FindByte(buffer_, cursor_, bufferEnd_, '\r');
        size_t terminator = *nextCr_;
        if (terminator == kNone) {
            if (!nextLf_) nextLf_ = FindByte(buffer_, cursor_, bufferEnd_, '\n');
            terminator = *nextLf_;
        }
        // No terminator in this buffer: its rest goes into the line, and the loop refills the
        // buffer so the line goes on into the next one.
        if (terminator == kNone) {
            gather(cursor_, bufferEnd_);
            cursor_ = bufferEnd_;
            continue;
        }
        gather(cursor_, terminator);
        size_t skip = 1;
        // CR LF counts as one terminator only when the LF is in the same buffer; a CR that is the
        // buffer's last byte is taken alone, and an LF opening the next buffer then ends an empty
        // line.
        if (buffer_[terminator] == '\r' && terminator + 1 < bufferEnd_ && buffer_[terminator + 1] == '\n') skip = 2;
        consumed += skip;
        cursor_ = terminator + skip;
        // Cached positions behind the cursor are dropped, so the next search starts from the
        // cursor; gather checks nextNul_ itself.
        if (nextCr_ != kNone && *nextCr_ < cursor_) nextCr_.reset();
        if (nextLf_ && *nextLf_ != kNone && *nextLf_ < cursor_) nextLf_.reset();
        return ReadResult::Line;
    }
}

bool CSK2LogFile::FillBuffer() {
    DropBuffer();
    // The last byte of buffer_ is kept for the NUL written after the data.
    const size_t capacity = buffer_.size() > 0 ? buffer_.size() - 1 : 0;
    const std::uint64_t remaining = sizeAtOpen_ - readOffset_;
    const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(capacity, remaining));
    if (wanted == 0) return false;
    ssize_t got;
    // A read interrupted by a signal is tried again.
    do {
        got = ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(readOffset_));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // The reading thread leaves the closing to the caller, which meets the error in its turn.
        if (readingAhead_)
            readError_ = errno;
        else
            FailRead(errno);
        return false;
    }
    if (got == 0) return false;  // the file shrank under us: what is gone is not read
    readOffset_ += static_cast<std::uint64_t>(got);
    bufferEnd_ = static_cast<size_t>(got);
    // A NUL after the data.
    buffer_[bufferEnd_] = '\0';
    return true;
}

// The cursor, the end and all three caches are reset together, so none of them points into bytes
// that are gone.
void CSK2LogFile::DropBuffer() {
    cursor_ = bufferEnd_ = 0;
    nextCr_.reset();
    nextLf_.reset();
    nextNul_.reset();
}

void CSK2LogFile::FailRead(int error) {
    errorText_ = SystemErrorText(error);
    CAppLog::GetInstance().Print(L"An error occured while reading file: %s, %s\n", PathToText(path_), errorText_);
    // Close sets fd_ to -1, so later reads report the end.
    Close();
}

std::uint64_t CSK2LogFile::GetPosition() const {
    // Relaxed: another thread only needs some recent value, and nothing else is published with it.
    return position_.load(std::memory_order_relaxed);
}

void CSK2LogFile::SetPositionLocked(std::uint64_t position) {
    position_.store(position, std::memory_order_relaxed);
}

// Origin::End counts from the file's size now, not from its size at Open; a negative target is
// refused, and on any error the position stays as it was.
std::uint64_t CSK2LogFile::SetPosition(std::int64_t offset, Origin origin) {
    std::int64_t target = offset;
    int error = fd_ < 0 ? EBADF : 0;
    if (!error && origin == Origin::End) {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            error = errno;
        else
            target += info.st_size;
    }
    if (!error && target < 0) error = EINVAL;
    if (error) {
        errorText_ = SystemErrorText(error);
        CAppLog::GetInstance().PrintError(L"Failed to set file position: %s, %s\n", PathToText(path_), errorText_);
        return GetPosition();
    }
    // The thread is stopped before readOffset_ and rawPosition_ change, since it writes them.
    StopReadAhead();
    DropBuffer();
    pushedBack_.reset();
    // A target at or past the size at Open makes the next read report the end at once.
    readOffset_ = static_cast<std::uint64_t>(target);
    rawPosition_ = readOffset_;
    SetPositionLocked(readOffset_);
    return readOffset_;
}

// --- reading ahead --------------------------------------------------------------------------

namespace {
// Enough lines a batch that handing a batch over costs nothing beside reading it, and few enough
// batches that the reading thread stays only a few megabytes ahead.
constexpr size_t kAheadBatchLines = 1024;
constexpr size_t kAheadBatches = 4;
}  // namespace

void CSK2LogFile::StartReadAhead(LineJudge judge) {
    // Nothing starts while the file is closed, a thread already runs, the reader is holding an
    // unterminated line, or a line is pushed back.
    if (fd_ < 0 || readingAhead_ || holdUnterminatedLine_ || pushedBack_) return;
    aheadStop_ = false;
    aheadEnded_ = false;
    readError_ = 0;
    readingAhead_ = true;
    // The thread counts line numbers on its own copy, starting from the caller's count.
    aheadThread_ = std::thread(&CSK2LogFile::ReadAheadBody, this, std::move(judge), lineNumber_);
}

void CSK2LogFile::ReadAheadBody(LineJudge judge, int number) {
    for (;;) {
        std::unique_ptr<AheadBatch> batch;
        {
            std::unique_lock lock(aheadLock_);
            // At most four full batches wait to be taken, which bounds how far ahead the thread
            // gets; a stop request also ends the wait.
            aheadChanged_.wait(lock, [&] { return aheadStop_ || aheadFull_.size() < kAheadBatches; });
            if (aheadStop_) return;
            // A batch that was given back is reused with its string and vectors already allocated.
            if (!aheadFree_.empty()) {
                batch = std::move(aheadFree_.back());
                aheadFree_.pop_back();
            }
        }
        if (!batch) batch = std::make_unique<AheadBatch>();
        batch->text.clear();
        batch->lines.clear();
        batch->facts.resize(kAheadBatchLines);  // made once a batch; the judge fills each anew
        batch->last = false;
        batch->error = 0;
        while (batch->lines.size() < kAheadBatchLines) {
            std::uint64_t start = 0;
            size_t length = 0;
            const size_t offset = batch->text.size();
            if (!ReadDecodedLine(batch->text, length, start, number + 1)) {
                batch->last = true;
                // The error FillBuffer left in readError_ travels with the last batch, so the
                // caller fails after the same line it would have failed after without a thread.
                batch->error = readError_;
                break;
            }
            ++number;
            LineFacts& facts = batch->facts[batch->lines.size()];
            // After ReadDecodedLine, rawPosition_ is the end of this line, terminator included.
            batch->lines.push_back({offset, length, start, rawPosition_, number});
            if (judge)
                judge(std::wstring_view(batch->text).substr(offset, length), facts);
            else
                facts.Clear();
        }
        const bool last = batch->last;
        {
            std::lock_guard guard(aheadLock_);
            aheadFull_.push_back(std::move(batch));
        }
        aheadChanged_.notify_all();
        if (last) return;
    }
}

bool CSK2LogFile::TakeAheadLine(std::wstring& out) {
    for (;;) {
        // The position is set to the line's end, so GetPosition, LastLineStart and LineNumber
        // agree with reading without a thread.
        if (aheadCurrent_ && aheadNext_ < aheadCurrent_->lines.size()) {
            const AheadLine& line = aheadCurrent_->lines[aheadNext_];
            out.assign(aheadCurrent_->text, line.offset, line.length);
            lastLineStart_ = line.start;
            SetPositionLocked(line.end);
            lineNumber_ = line.number;
            // ReadLine clears this pointer before the batch can go back for reuse and be
            // overwritten.
            lastFacts_ = &aheadCurrent_->facts[aheadNext_];
            ++aheadNext_;
            return true;
        }
        // Once the end has been reached, later calls return false without waiting.
        if (aheadEnded_) return false;
        std::unique_lock lock(aheadLock_);
        if (aheadCurrent_) {
            if (aheadCurrent_->last) {
                aheadEnded_ = true;
                const int error = aheadCurrent_->error;
                // The lock is released first: FailRead calls Close, which calls StopReadAhead,
                // which takes aheadLock_ again.
                lock.unlock();
                if (error) FailRead(error);
                return false;
            }
            aheadFree_.push_back(std::move(aheadCurrent_));
        }
        // The thread always pushes one more batch, the last one at the end of the file, so this
        // wait ends.
        aheadChanged_.wait(lock, [&] { return !aheadFull_.empty(); });
        aheadCurrent_ = std::move(aheadFull_.front());
        aheadFull_.pop_front();
        aheadNext_ = 0;
        lock.unlock();
        // Taking a batch leaves room in aheadFull_, which may let the waiting thread go on.
        aheadChanged_.notify_all();
    }
}

void CSK2LogFile::StopReadAhead() {
    if (!readingAhead_) return;
    {
        std::lock_guard guard(aheadLock_);
        aheadStop_ = true;
    }
    aheadChanged_.notify_all();
    // The thread is joined before the batches and the buffer are cleared, so it no longer touches
    // them.
    aheadThread_.join();
    readingAhead_ = false;
    aheadFull_.clear();
    aheadFree_.clear();
    aheadCurrent_.reset();
    aheadNext_ = 0;
    aheadEnded_ = false;
    lastFacts_ = nullptr;
    readError_ = 0;
    // The thread split lines beyond those taken: reading goes on after the last one taken.
    DropBuffer();
    // Reading resumes after the last line taken, plus a peeked line: at position 5000 with 40
    // bytes peeked, it resumes at 5040.
    rawPosition_ = readOffset_ = GetPosition() + (pushedBack_ ? pushedBackBytes_ : 0);
}

std::uint32_t CSK2LogFile::GetBufferSize() const {
    std::lock_guard guard(bufferSizeLock_);
    return bufferSize_;
}

void CSK2LogFile::SetBufferSize(std::uint32_t size) {
    std::lock_guard guard(bufferSizeLock_);
    // Out-of-range sizes are clamped to the limits: 1000 becomes 51200.
    bufferSize_ = std::clamp(size, kMinBufferSize, kMaxBufferSize);
}

namespace {
// The last byte of the open file `fd` of `size` bytes; none for an empty file, or when it cannot be read.
std::optional<char> LastByte(int fd, off_t size, bool& readable) {
    readable = true;
    if (size == 0) return std::nullopt;
    char last = 0;
    ssize_t got;
    do {
        got = ::pread(fd, &last, 1, size - 1);
    } while (got < 0 && errno == EINTR);
    // A read that did not return exactly one byte makes the whole append give up.
    readable = got == 1;
    return last;
}

// Keeps writing until every byte is out, since one write may take only part; a signal is retried,
// and a write that writes nothing counts as a failure.
bool WriteAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

CSK2LogFile::AppendResult CSK2LogFile::Append(const std::filesystem::path& path, const std::wstring& text,
                                              AppendWhen when) {
    using Status = AppendResult::Status;
    // One open for the look at the last byte and the write, and nothing slow between the two.
    // What remains is the moment between them: should the game append the start of its next line
    // just then, O_APPEND puts the text after that part line, which the text then splits. No lock
    // the game would honour exists; the write reports it when it happens (below).
    const std::string bytes = EncodeWindows1252(text);
    // The game's log is written to by the same rule as every file the program replaces: a link
    // another user planted is not followed.
    std::error_code refused;
    const std::filesystem::path file = ResolveLinks(path, refused);
    if (refused) {
        CAppLog::GetInstance().PrintError(L"Could not write to %s: %s\n", PathToText(path),
                                          ReplaceFailureText(path, refused));
        return {};
    }
    // With O_APPEND every write goes to the end as it is at that moment; O_NOFOLLOW refuses a link
    // in the last part of the path.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    struct stat info {};
    bool readable = false;
    std::optional<char> last;
    if (::fstat(fd, &info) == 0) last = LastByte(fd, info.st_size, readable);
    if (!readable) {
        ::close(fd);
        return {};
    }
    // The file is left alone when its last byte is not a line end, which means the game is in the
    // middle of a line.
    if (when == AppendWhen::BetweenLines && !EndsBetweenLines(last)) {
        ::close(fd);
        return {Status::LineOpen};
    }
    const bool written = WriteAll(fd, bytes);
    // After an O_APPEND write the offset is the end of our text: a 1000-byte file, 12 bytes from
    // the game and 30 of ours give 1042, so start is 1012 and the warning reports 12.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    ::fsync(fd);
    ::close(fd);
    if (!written || end < 0) return {};
    const auto start = static_cast<std::uint64_t>(end) - bytes.size();
    if (start != static_cast<std::uint64_t>(info.st_size))
        CAppLog::GetInstance().PrintWarning(
            L"The game wrote to %s while a line was appended to it: %d bytes came between the look at its "
            L"end and the write\n",
            path.wstring(), static_cast<int>(start - static_cast<std::uint64_t>(info.st_size)));
    return {Status::Written, start};
}

}  // namespace norvalo
