#include "platform/WideFormat.h"

namespace norvalo::detail {

std::wstring WidenPercentS(const wchar_t* format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out.push_back(*p);
        if (*p != L'%') continue;
        // Copy flags, width, precision; then widen a plain s or c conversion.
        ++p;
        while (*p && std::wcschr(L"-+ #0123456789.*", *p)) out.push_back(*p++);
        if (!*p) break;
        if (*p == L's' || *p == L'c') out.push_back(L'l');
        out.push_back(*p);
    }
    return out;
}

}  // namespace norvalo::detail
