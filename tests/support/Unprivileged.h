#pragma once
// Running a piece of a test as an ordinary user, where permissions count: the super-user reads and
// writes past them. As root the piece runs in a child process that has become "nobody"; as any
// other user it runs in a child as that user. The child's exit code is the result.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace norvalo::test {

// The user id the child runs as ("nobody" when this process is root).
inline uid_t UnprivilegedUserId() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// Runs `body` in a child process as an ordinary user; its return value is the child's exit code.
// None when the child could not be made or could not drop the super-user's rights.
inline std::optional<int> RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 125) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace norvalo::test
