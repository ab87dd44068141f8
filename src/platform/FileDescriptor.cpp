#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace norvalo {

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes, std::error_code& error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = LastSystemError();
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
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

}  // namespace norvalo
