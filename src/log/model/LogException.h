#pragma once
#include "base/SK2Exception.h"

namespace norvalo {

// A problem with the log's content: a Finnish message and the log line number (-1 when none).
class CLogException : public CSK2Exception {
public:
    explicit CLogException(std::wstring message, int lineNumber = -1)
        : CSK2Exception(std::move(message)), lineNumber_(lineNumber) {}
    int LineNumber() const { return lineNumber_; }

private:
    int lineNumber_;
};

}  // namespace norvalo
