#include "platform/SystemError.h"

#include <cstring>

#include "platform/CodePage.h"

namespace norvalo {

std::wstring SystemErrorText(int error) { return FromUtf8(std::strerror(error)); }

}  // namespace norvalo
