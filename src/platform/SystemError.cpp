/*
 * Turns an errno value or an error code into wide text by converting the C library's or the
 * category's UTF-8 message.
 */
#include "platform/SystemError.h"

#include <cstring>

#include "platform/CodePage.h"

namespace norvalo {

std::wstring SystemErrorText(int error) { return FromUtf8(std::strerror(error)); }

std::wstring SystemErrorText(const std::error_code& error) { return FromUtf8(error.message()); }

}  // namespace norvalo
