#pragma once
#include <cstdint>

namespace norvalo {

// Root of every log record. Records are never deleted through this class, so it has no virtual
// table: a log holds millions of records, and the table's pointer would be a fifth of the
// smallest one.
class CLogObject {
protected:
    ~CLogObject() = default;
};

// A record that remembers the 1-based log line that created it (0 when the parser left it unset).
class CLogPosObject : public CLogObject {
public:
    std::int32_t position = 0;
};

}  // namespace norvalo
