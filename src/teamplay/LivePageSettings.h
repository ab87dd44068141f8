#pragma once
// The live standings page: whether the program serves the running team play's standings over HTTP
// (for a stream's browser source), on which address and port, and the style sheet of its overlay.
// Lives in the `livepage` element of the team play's settings.
#include <tinyxml2.h>

#include <string>

#include "base/TrackChangeObject.h"

namespace norvalo {

class CLivePageSettings : public CTrackChangeObject {
public:
    static constexpr unsigned kDefaultPort = 8479;
    static constexpr unsigned kMaxPort = 65535;
    // Only this machine reaches the page unless the address names another interface.
    static constexpr const wchar_t* kLoopbackAddress = L"127.0.0.1";

    CLivePageSettings() { Reset(); }

    void Reset();
    // Reads the `livepage` element; a missing element or key takes its default. Clears the mark.
    void Load(const tinyxml2::XMLElement* livepage);
    // Replaces the children of `livepage` with every value, each after its comment.
    void Save(tinyxml2::XMLElement* livepage) const;
    void CopyFrom(const CLivePageSettings& other);
    bool IsEqual(const CLivePageSettings& other) const;

    // The overlay's style sheet that ships with the program.
    static std::wstring DefaultStyleSheetFile();

    bool GetServe() const { return serve_; }
    // 0: the system picks a free port.
    unsigned GetPort() const { return port_; }
    const std::wstring& GetAddress() const { return address_; }
    const std::wstring& GetStyleSheetFile() const { return styleSheetFile_; }

    void SetServe(bool value) { SetBool(serve_, value); }
    void SetPort(unsigned port);
    // Trimmed; empty means the loopback address.
    void SetAddress(const std::wstring& address);
    void SetStyleSheetFile(const std::wstring& path) { SetExactText(styleSheetFile_, path); }

private:
    bool serve_ = false;
    unsigned port_ = kDefaultPort;
    std::wstring address_;
    std::wstring styleSheetFile_;
};

}  // namespace norvalo
