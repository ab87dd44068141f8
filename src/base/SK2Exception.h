#pragma once
// The program's exception base: a message text for the user (Finnish) or the log.
#include <stdexcept>
#include <string>

#include "platform/CodePage.h"

namespace norvalo {

class CSK2Exception : public std::runtime_error {
public:
    explicit CSK2Exception(std::wstring message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}
    const std::wstring& Message() const { return message_; }

private:
    std::wstring message_;
};

}  // namespace norvalo
