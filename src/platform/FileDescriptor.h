#pragma once
// Whole reads and writes on POSIX descriptors, for the platform layer's file helpers: a short
// write or an interrupted call is carried on, never taken for the end.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace norvalo {

// The calling thread's errno as an error code.
inline std::error_code LastSystemError() { return {errno, std::generic_category()}; }

// Writes every byte; false (errno set) on the first failure.
bool WriteAll(int descriptor, std::string_view bytes);

// Opens a plain file for reading: -1 with `error` set for anything else. A named pipe is refused
// at once, never waited on for a writer.
int OpenRegularFileForReading(const std::filesystem::path& path, std::error_code& error);

// The whole file. A file that is not a plain file, or cannot be read to its end (a folder, a read error) is an error, never
// a shorter text.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::error_code& error);

// The most the program reads of a file it serves or puts into its pages (a style sheet): enough for
// any page's own, and a bound on what a wrong setting (a huge file) can cost.
inline constexpr size_t kMaxEmbeddedFileBytes = 1024 * 1024;

// The whole file when it is a plain file of at most `limit` bytes. A larger one is refused ("File too
// large", EFBIG) without reading more than `limit` + 1 bytes of it, even when it grows meanwhile.
bool ReadLimitedFile(const std::filesystem::path& path, size_t limit, std::string& bytes, std::error_code& error);

// A file the program shows to others (serves on the live page or puts into its results pages): read
// as ReadLimitedFile with kMaxEmbeddedFileBytes, and only when its permissions let every user read
// it. A file its owner keeps from others (FileProblem::kPrivate) is never shown, even by a program
// that runs as root and could read it.
bool ReadFileShownToOthers(const std::filesystem::path& path, std::string& bytes, std::error_code& error);

}  // namespace norvalo
