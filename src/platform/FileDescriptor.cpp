/*
 * Opens, reads and writes files through raw descriptors, retrying calls that a signal interrupts
 * (EINTR). Every read goes through OpenRegularFileForReading. It opens without blocking, checks
 * the file's kind with fstat on the open descriptor, then restores blocking mode. ReadWholeFile
 * reads to end of file. ReadLimited adds a size bound and, for files shown to others, a check that
 * every user may read the file.
 */
#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/FileChecks.h"

namespace norvalo {

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write leaves the rest of the view for the next pass.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

int OpenRegularFileForReading(const std::filesystem::path& path, std::error_code& error) {
    // Without O_NONBLOCK opening a named pipe waits until something writes into it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = LastSystemError();
        return -1;
    }
    struct stat info {};
    // The check uses the descriptor already open, so it judges the very file that will be read,
    // even if the name is changed meanwhile.
    if (::fstat(descriptor, &info) != 0)
        error = LastSystemError();
    else
        error = CheckRegularFileMode(info.st_mode);
    // A plain file reads the same either way; blocking reads are what the callers expect.
    if (!error && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) error = LastSystemError();
    if (error) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::error_code& error) {
    const int descriptor = OpenRegularFileForReading(path, error);
    if (descriptor < 0) return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // A read of 0 is end of file; the bytes are appended to whatever `bytes` already held.
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = LastSystemError();
            ::close(descriptor);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    return true;
}

namespace {

// What ReadLimitedFile and ReadFileShownToOthers share; `everyone`: the file must be readable by all.
bool ReadLimited(const std::filesystem::path& path, size_t limit, bool everyone, std::string& bytes,
                 std::error_code& error) {
    bytes.clear();
    const int descriptor = OpenRegularFileForReading(path, error);
    if (descriptor < 0) return false;
    struct stat info {};
    // The size at open is a first refusal; the read loop below still enforces the limit if the
    // file grows.
    if (::fstat(descriptor, &info) != 0)
        error = LastSystemError();
    else if (static_cast<uintmax_t>(info.st_size) > limit)
        error = std::make_error_code(std::errc::file_too_large);
    else if (everyone && (info.st_mode & S_IROTH) == 0)
        error = MakeFileProblem(FileProblem::kPrivate);
    if (error) {
        ::close(descriptor);
        return false;
    }
    // The size can change after fstat: the reads stop one byte past the limit, whatever the file does.
    char buffer[64 * 1024];
    while (bytes.size() <= limit) {
        // Each read asks for at most one byte past the limit. With a limit of 10 and nothing read
        // yet, wanted is 11, and an 11-byte file ends the loop because 11 > 10.
        const size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t got = ::read(descriptor, buffer, wanted);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = LastSystemError();
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    if (!error && bytes.size() > limit) error = std::make_error_code(std::errc::file_too_large);
    // Going past the limit, or any read error, leaves `bytes` empty rather than partial.
    if (error) bytes.clear();
    return !error;
}

}  // namespace

bool ReadLimitedFile(const std::filesystem::path& path, size_t limit, std::string& bytes, std::error_code& error) {
    return ReadLimited(path, limit, false, bytes, error);
}

bool ReadFileShownToOthers(const std::filesystem::path& path, std::string& bytes, std::error_code& error) {
    return ReadLimited(path, kMaxEmbeddedFileBytes, true, bytes, error);
}

}  // namespace norvalo
