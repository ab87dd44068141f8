#pragma once
// The system's own text for an errno value, as the application log and the user's messages show it.
#include <string>
#include <system_error>

namespace norvalo {

std::wstring SystemErrorText(int error);
// The text of any error code: the system's for errno values, the program's own for its categories.
std::wstring SystemErrorText(const std::error_code& error);

}  // namespace norvalo
