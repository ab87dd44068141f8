#pragma once
// Whole reads and writes on POSIX descriptors, for the platform layer's file helpers: a short
// write or an interrupted call is carried on, never taken for the end.
#include <cerrno>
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

}  // namespace norvalo
