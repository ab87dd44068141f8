#include "log/watch/LogLineIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePage.h"
#include "platform/SystemError.h"

namespace norvalo {

namespace {
// Bytes per read of the scan: few system calls, and little memory beside the index.
constexpr std::size_t kScanBufferBytes = std::size_t{1} << 20;
// What is kept of the end of the indexed bytes to recognise the same file when it has grown.
constexpr std::size_t kTailBytes = 64;
// Lines read in one piece when they are together at most this long.
constexpr std::uint64_t kOneReadBytes = std::uint64_t{2} << 20;

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

std::int64_t ModifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads up to `length` bytes at `offset`, carrying on after a short read or an interruption. The
// result is shorter only at the end of the file; false on a read error.
bool ReadAt(int fd, std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return true;
}
}  // namespace

// ---- CLineOffsets ----

void CLineOffsets::Add(std::uint64_t offset) {
    if (size_ % kBlockLines == 0) {
        auto block = std::make_unique<Block>();
        block->base = offset;
        block->relative.reserve(kBlockLines);
        blocks_.push_back(std::move(block));
    }
    Block& block = *blocks_.back();
    const std::uint64_t relative = offset - block.base;
    if (block.full.empty() && relative > std::numeric_limits<std::uint32_t>::max()) {
        // A block of extremely long lines: from here on it keeps full offsets.
        block.full.reserve(kBlockLines);
        for (std::uint32_t r : block.relative) block.full.push_back(block.base + r);
        std::vector<std::uint32_t>().swap(block.relative);
    }
    if (block.full.empty())
        block.relative.push_back(static_cast<std::uint32_t>(relative));
    else
        block.full.push_back(offset);
    ++size_;
}

std::uint64_t CLineOffsets::operator[](std::size_t line) const {
    const Block& block = *blocks_[line / kBlockLines];
    const std::size_t inBlock = line % kBlockLines;
    return block.full.empty() ? block.base + block.relative[inBlock] : block.full[inBlock];
}

void CLineOffsets::Clear() {
    blocks_.clear();
    size_ = 0;
}

std::size_t CLineOffsets::MemoryBytes() const {
    std::size_t bytes = blocks_.capacity() * sizeof(blocks_[0]);
    for (const auto& block : blocks_)
        bytes += sizeof(Block) + block->relative.capacity() * sizeof(std::uint32_t) + block->full.capacity() * sizeof(std::uint64_t);
    return bytes;
}

// ---- CLogLineIndex ----

CLogLineIndex::~CLogLineIndex() { Close(); }

bool CLogLineIndex::Open(const std::filesystem::path& path) {
    Close();
    path_ = path;
    return OpenAndScan();
}

void CLogLineIndex::Close() {
    Reset();
    path_.clear();
    failure_ = Failure::None;
    errorText_.clear();
}

void CLogLineIndex::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    state_ = {};
    starts_.Clear();
    indexedSize_ = 0;
    longestLine_ = 0;
    lineOpen_ = false;
    pendingCr_ = false;
    tail_.clear();
}

void CLogLineIndex::SetError(Failure failure, int error) {
    failure_ = failure;
    errorText_ = failure == Failure::OutOfMemory ? L"out of memory" : SystemErrorText(error);
}

bool CLogLineIndex::OpenAndScan() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(Failure::Open, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        SetError(Failure::Open, S_ISDIR(st.st_mode) ? EISDIR : errno);  // a folder opens, but is no log
        ::close(fd);
        return false;
    }
    Reset();
    fd_ = fd;
    state_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
              static_cast<std::uint64_t>(st.st_size), ModifiedNs(st)};
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!ScanTo(state_.size)) {
        Reset();
        return false;
    }
    failure_ = Failure::None;
    errorText_.clear();
    return true;
}

CLogLineIndex::Change CLogLineIndex::Refresh() {
    if (path_.empty()) return Change::None;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        const int error = errno;
        if (!IsMissing(error)) {
            SetError(Failure::Open, error);
            return Change::Failed;
        }
        if (fd_ < 0 && starts_.Empty()) return Change::None;
        Reset();
        return Change::Removed;
    }

    if (fd_ < 0) return OpenAndScan() ? Change::Created : Change::Failed;

    const bool sameFile = static_cast<std::uint64_t>(st.st_dev) == state_.device &&
                          static_cast<std::uint64_t>(st.st_ino) == state_.inode;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    Change change = Change::Appended;
    if (!sameFile)
        change = Change::Replaced;
    else if (size < indexedSize_)
        change = Change::Truncated;
    else if (size == indexedSize_)
        // Nothing added; a new time stamp on as many bytes means they were written anew.
        change = ModifiedNs(st) == state_.modifiedNs ? Change::None : Change::Replaced;
    else if (!TailStillMatches())
        change = Change::Replaced;

    if (change == Change::None) return change;
    // Indexed anew; when the file cannot be opened, the index stays as it was.
    if (change != Change::Appended) return OpenAndScan() ? change : Change::Failed;

    state_.size = size;
    state_.modifiedNs = ModifiedNs(st);
    if (!ScanTo(size)) {
        Reset();
        return Change::Failed;
    }
    return Change::Appended;
}

bool CLogLineIndex::TailStillMatches() const {
    std::string now;
    if (!ReadAt(fd_, indexedSize_ - tail_.size(), tail_.size(), now)) return false;
    return now == tail_;
}

bool CLogLineIndex::ScanTo(std::uint64_t end) {
    try {
        std::string buffer;
        while (indexedSize_ < end) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kScanBufferBytes, end - indexedSize_));
            if (!ReadAt(fd_, indexedSize_, want, buffer)) {
                SetError(Failure::Read, errno);
                return false;
            }
            if (buffer.empty()) break;  // cut short while we read: the next refresh sees it
            ScanBytes(buffer, indexedSize_);
        }
    } catch (const std::bad_alloc&) {
        SetError(Failure::OutOfMemory, ENOMEM);
        return false;
    }
    return true;
}

// Calls onLineEnd(i) for each CR and each LF, in order.
template <typename OnLineEnd>
void ForEachLineEndByte(const char* data, std::size_t n, OnLineEnd&& onLineEnd) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: one compare for CR, one for LF, one bit a byte that is either.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        for (; mask != 0; mask &= mask - 1) onLineEnd(i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
#endif
    for (; i < n; ++i)
        if (data[i] == '\r' || data[i] == '\n') onLineEnd(i);
}

void CLogLineIndex::ScanBytes(std::string_view bytes, std::uint64_t offset) {
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t next = 0;  // where the line after the last line end starts
    const auto startLine = [&](std::size_t at) {
        if (!starts_.Empty()) longestLine_ = std::max(longestLine_, offset + at - starts_.Back());
        starts_.Add(offset + at);
    };
    ForEachLineEndByte(data, n, [&](std::size_t at) {
        if (pendingCr_ && data[at] == '\n' && at == next) {
            // The LF of a CR LF: the line ended at the CR.
            pendingCr_ = false;
            next = at + 1;
            return;
        }
        if (!lineOpen_) startLine(next);  // a line not seen before this end (empty when next == at)
        lineOpen_ = false;
        pendingCr_ = data[at] == '\r';
        next = at + 1;
    });
    if (next < n) {
        pendingCr_ = false;
        if (!lineOpen_) {
            startLine(next);
            lineOpen_ = true;
        }
    }
    indexedSize_ = offset + n;
    if (!starts_.Empty()) longestLine_ = std::max(longestLine_, indexedSize_ - starts_.Back());
    tail_.append(bytes.substr(n > kTailBytes ? n - kTailBytes : 0));
    if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

std::uint64_t CLogLineIndex::LineEnd(std::size_t line) const {
    return line + 1 < starts_.Size() ? starts_[line + 1] : indexedSize_;
}

std::string_view CLogLineIndex::WithoutLineEnd(std::string_view bytes) {
    if (bytes.ends_with('\n')) bytes.remove_suffix(1);
    if (bytes.ends_with('\r')) bytes.remove_suffix(1);
    return bytes;
}

std::string CLogLineIndex::LineBytes(std::size_t line, std::size_t maxBytes) const {
    if (line >= starts_.Size() || fd_ < 0) return {};
    const std::uint64_t start = starts_[line];
    const std::uint64_t length = LineEnd(line) - start;
    // Two more bytes than wanted at most: the line end is dropped before the line is cut.
    const std::uint64_t read = maxBytes >= length || maxBytes >= SIZE_MAX - 2 ? length : maxBytes + 2;
    std::string bytes;
    if (!ReadAt(fd_, start, static_cast<std::size_t>(read), bytes)) return {};
    bytes.resize(WithoutLineEnd(bytes).size());
    if (bytes.size() > maxBytes) bytes.resize(maxBytes);
    return bytes;
}

void CLogLineIndex::VisitLines(std::size_t first, std::size_t count, std::size_t maxBytes,
                               const std::function<void(std::string_view)>& visit) const {
    if (first >= starts_.Size() || fd_ < 0) return;
    const std::size_t end = first + std::min(count, starts_.Size() - first);
    std::string bytes;
    for (std::size_t line = first; line < end;) {
        // The lines that fit in one read together: a screen, or a piece of a long selection.
        const std::uint64_t begin = starts_[line];
        std::size_t stop = line;
        while (stop < end && LineEnd(stop) - begin <= kOneReadBytes) ++stop;
        if (stop == line) {
            // A line longer than one read: only as much of it as asked for.
            visit(LineBytes(line++, maxBytes));
            continue;
        }
        if (!ReadAt(fd_, begin, static_cast<std::size_t>(LineEnd(stop - 1) - begin), bytes)) bytes.clear();
        for (; line < stop; ++line) {
            const std::uint64_t from = std::min<std::uint64_t>(starts_[line] - begin, bytes.size());
            const std::uint64_t to = std::min<std::uint64_t>(LineEnd(line) - begin, bytes.size());
            const std::string_view text = WithoutLineEnd(std::string_view(bytes).substr(from, to - from));
            visit(text.substr(0, std::min(text.size(), maxBytes)));
        }
    }
}

std::vector<std::wstring> CLogLineIndex::Lines(std::size_t first, std::size_t count, std::size_t maxBytes) const {
    std::vector<std::wstring> lines;
    VisitLines(first, count, maxBytes, [&](std::string_view bytes) { lines.push_back(DecodeWindows1252(bytes)); });
    return lines;
}

}  // namespace norvalo
