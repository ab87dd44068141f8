#pragma once
// Who may read the live page: on the loopback address only this machine can connect, so nothing
// more is asked; on any other address every request must carry the token the program made when it
// started serving, so that nobody else on the network reads or floods it.
#include <string>
#include <string_view>

namespace norvalo {

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackAddress(std::string_view address);

// 32 hexadecimal digits from the system's random generator; empty when it failed.
std::string MakeAccessToken();

// Compares in a time that does not depend on where the texts differ.
bool TokenMatches(std::string_view expected, std::string_view given);

}  // namespace norvalo
