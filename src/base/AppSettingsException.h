#pragma once
#include "base/SK2Exception.h"

namespace norvalo {

// Loading the settings file failed; the message is what the user is shown.
class CAppSettingsException : public CSK2Exception {
public:
    using CSK2Exception::CSK2Exception;
};

}  // namespace norvalo
