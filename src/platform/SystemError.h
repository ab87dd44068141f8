#pragma once
// The system's own text for an errno value, as the application log and the user's messages show it.
#include <string>

namespace norvalo {

std::wstring SystemErrorText(int error);

}  // namespace norvalo
