#pragma once
// Messages the user must see while the settings load (a hot key that cannot be registered). The core
// has no windows: the user interface installs its message boxes here; without them (the command line,
// tests) the text only reaches the application log.
#include <string>

#include "base/AppLog.h"

namespace norvalo {

class IUserMessages {
public:
    virtual ~IUserMessages() = default;
    virtual void ShowError(const std::wstring& text) = 0;
};

namespace detail {
inline IUserMessages*& UserMessagesSlot() {
    static IUserMessages* messages = nullptr;
    return messages;
}
}  // namespace detail

inline void SetUserMessages(IUserMessages* messages) {
    detail::UserMessagesSlot() = messages;
}

inline IUserMessages* GetUserMessages() {
    return detail::UserMessagesSlot();
}

inline void ShowErrorMessage(const std::wstring& text) {
    if (IUserMessages* messages = GetUserMessages())
        messages->ShowError(text);
    else
        CAppLog::GetInstance().WriteErrorLine(text);
}

}  // namespace norvalo
