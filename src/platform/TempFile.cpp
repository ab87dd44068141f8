/*
 * Creates temporary files readable only by their owner and cleans up after every failure. MakeFile
 * creates and opens the file, the caller writes the contents, and Finish closes it and either
 * keeps it or unlinks it, so a failing call leaves no file behind. CTempFileGuard removes a kept
 * file later.
 */
#include "platform/TempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/FileDescriptor.h"

namespace norvalo {

namespace {

// An open descriptor on a new private file, or -1 with `error` set.
int MakeFile(const std::filesystem::path& folder, std::string_view prefix, std::string_view suffix,
             std::string& name, std::error_code& error) {
    // mkostemps replaces the six X's that stand directly before the suffix, and the suffix length
    // tells it where they end; ".htm" passes 4.
    name = (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    const int descriptor = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor < 0) {
        error = LastSystemError();
        return -1;
    }
    // mkstemp already gives 0600 less the umask; say it outright.
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0) {
        // The file already exists at this point, so it is closed and unlinked before failing.
        error = LastSystemError();
        ::close(descriptor);
        ::unlink(name.c_str());
        return -1;
    }
    return descriptor;
}

std::filesystem::path Finish(int descriptor, const std::string& name, bool written, std::error_code& error) {
    // The write's error is taken before close runs, since close may change the last system error.
    if (!written) error = LastSystemError();
    const bool closed = ::close(descriptor) == 0;
    // A failed close after a good write can mean lost data, so it counts as a failure.
    if (written && !closed) {
        written = false;
        error = LastSystemError();
    }
    if (!written) {
        ::unlink(name.c_str());
        return {};
    }
    error.clear();
    return name;
}

}  // namespace

std::filesystem::path TemporaryFolder() {
    // The folder the user chose, even when it is unusable: a failure then says so.
    if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) return chosen;
    return "/tmp";
}

std::filesystem::path CreatePrivateTempFile(std::string_view prefix, std::string_view suffix, std::string_view contents,
                                            std::error_code& error, const std::filesystem::path& folder) {
    std::string name;
    const int descriptor = MakeFile(folder, prefix, suffix, name, error);
    if (descriptor < 0) return {};
    return Finish(descriptor, name, WriteAll(descriptor, contents), error);
}

std::filesystem::path CopyToPrivateTempFile(const std::filesystem::path& source, std::string_view prefix,
                                            std::error_code& error, const std::filesystem::path& folder) {
    std::string contents;
    if (!ReadWholeFile(source, contents, error)) return {};
    // The suffix is the source's extension with its dot, so a copy of results.htm also ends in
    // .htm; a source without an extension gets no suffix.
    return CreatePrivateTempFile(prefix, source.extension().string(), contents, error, folder);
}

void CTempFileGuard::Remove() {
    // Removal errors are ignored and the path is cleared, so a second call, or the destructor
    // after this one, does nothing.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
}

}  // namespace norvalo
