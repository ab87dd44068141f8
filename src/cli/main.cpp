// norvalo-cli: the core of Norvalo without a display.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/AppLog.h"
#include "cli/CliMain.h"
#include "platform/FileDescriptor.h"

namespace {

// Standard output that remembers why it could not be written: a full disk, a closed pipe or
// /dev/full make the run a failure whatever the command thought, since its output is lost.
class CStandardOutput : public std::streambuf {
public:
    CStandardOutput() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    // The errno of the first failed write; 0 while every write succeeded.
    int Failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        const std::string_view pending(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (failure_ != 0) return false;
        if (!norvalo::WriteAll(STDOUT_FILENO, pending)) failure_ = errno != 0 ? errno : EIO;
        return failure_ == 0;
    }

    std::array<char, 64 * 1024> buffer_{};
    int failure_ = 0;
};

int CheckStandardOutput(CStandardOutput& output, int status) {
    std::cout.flush();
    const bool cFailed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (output.Failure() == 0 && !cFailed) return status;
    std::cerr << "norvalo-cli: standard output could not be written"
              << (output.Failure() != 0 ? std::string(": ") + std::strerror(output.Failure()) : std::string())
              << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    CStandardOutput output;
    std::streambuf* const original = std::cout.rdbuf(&output);
    const bool logged = norvalo::RunWritesApplicationLog(args);
    if (logged) norvalo::CAppLog::GetInstance();
    int status = 2;
    try {
        status = norvalo::RunCli(args, std::cin, std::cout, std::cerr, norvalo::CommandEnd::ProcessExits);
    } catch (const std::exception& error) {
        std::cerr << "norvalo-cli: " << error.what() << "\n";
        status = 1;
    }
    status = CheckStandardOutput(output, status);
    std::cout.rdbuf(original);
    if (logged) norvalo::CAppLog::GetInstance().WriteLine(L"Application exit");
    norvalo::CAppLog::DestroyInstance();
    return status;
}
