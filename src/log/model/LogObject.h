#pragma once
#include <cstdint>

namespace norvalo {

// Root of every log record.
class CLogObject {
public:
    virtual ~CLogObject() = default;
};

// A record that remembers the 1-based log line that created it (0 when the parser left it unset).
class CLogPosObject : public CLogObject {
public:
    std::int32_t position = 0;
};

}  // namespace norvalo
