// The system's name in the application log: the distribution from os-release and the kernel.
#include <gtest/gtest.h>

#include "platform/SystemVersion.h"

namespace norvalo {
namespace {

// The result is the distribution name, a comma, then the kernel name and release. PRETTY_NAME wins
// over NAME. Without it, NAME and VERSION are joined by a space. Quotes are stripped, backslash
// escapes are undone and comment lines are skipped. Empty text gives "unknown Linux distribution".
TEST(SystemVersionTest, NamesTheDistributionAndTheKernel) {
    struct Case {
        const char* osRelease;
        std::wstring expected;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         L"Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64"},
        {"NAME='Arch Linux'\nVERSION=rolling\n", L"Arch Linux rolling, Linux 6.1.0-18-amd64"},
        {"# comment\nNAME=Alpine\n", L"Alpine, Linux 6.1.0-18-amd64"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", L"Say \"hi\", Linux 6.1.0-18-amd64"},
        {"", L"unknown Linux distribution, Linux 6.1.0-18-amd64"},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemVersionName(c.osRelease, "Linux", "6.1.0-18-amd64"), c.expected);
}

TEST(SystemVersionTest, TheRunningSystemHasAKernelRelease) {
    // With no arguments the running system is read, so only the kernel part's fixed form is
    // checked.
    EXPECT_NE(SystemVersionName().find(L", Linux "), std::wstring::npos);
}

}  // namespace
}  // namespace norvalo
