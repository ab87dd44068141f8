#pragma once
// The name of the operating system for the application log: the distribution as os-release names
// it and the kernel release, "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
#include <string>
#include <string_view>

namespace norvalo {

// From the text of an os-release file (PRETTY_NAME, else NAME and VERSION) and uname's system
// name and release. An unnamed distribution reads "unknown Linux distribution".
std::wstring SystemVersionName(std::string_view osRelease, std::string_view kernelName,
                               std::string_view kernelRelease);
// The running system's (/etc/os-release, else /usr/lib/os-release; uname).
std::wstring SystemVersionName();

}  // namespace norvalo
