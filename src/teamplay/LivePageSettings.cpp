/*
 * Holds the live page's settings (whether to serve, the port, the listen address and the overlay
 * style sheet) and moves them to and from one XML element. SetPort clamps the port to kMaxPort,
 * and SetAddress turns a blank address into the loopback one. Reset and Load clear the changed
 * flag after their setters, so only later edits count as changes.
 */
#include "teamplay/LivePageSettings.h"

#include <algorithm>

#include "base/SettingsXml.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCase.h"
#include "teamplay/StoredPath.h"

namespace norvalo {

namespace xml = settingsxml;

std::wstring CLivePageSettings::DefaultStyleSheetFile() {
    return PathToText(ShippedFilesFolder() / "data" / "liveoverlay.css");
}

void CLivePageSettings::Reset() {
    SetServe(false);
    SetPort(kDefaultPort);
    SetAddress(kLoopbackAddress);
    SetStyleSheetFile(DefaultStyleSheetFile());
    SetChanged(false);
}

void CLivePageSettings::Load(const tinyxml2::XMLElement* livepage) {
    SetServe(xml::ReadBool(livepage, "serve", false));
    SetPort(xml::ReadUnsigned(livepage, "port", kDefaultPort, kMaxPort));
    SetAddress(xml::ReadText(livepage, "address"));
    const auto* css = xml::Child(livepage, "overlaycss");
    const std::wstring stored = css ? xml::ElementText(css) : std::wstring();
    // A missing or empty overlaycss element falls back to the shipped style sheet; a stored path
    // is resolved first.
    SetStyleSheetFile(stored.empty() ? DefaultStyleSheetFile() : ResolveStoredPath(stored));
    SetChanged(false);
}

void CLivePageSettings::Save(tinyxml2::XMLElement* livepage) const {
    // The element is emptied first, so that saving again writes each child only once.
    livepage->DeleteChildren();
    xml::AddCommentedBool(livepage, R"( If "true", the standings are served as a live page while a team play runs )",
                          "serve", serve_);
    xml::AddCommentedUnsigned(livepage, " Port of the live page (0 = any free port) ", "port", port_);
    xml::AddCommentedText(livepage, " Address to listen on; any other than 127.0.0.1 asks every request for a token ",
                          "address", address_);
    xml::AddCommentedText(livepage, " Style sheet of the live overlay ", "overlaycss", StoredPath(styleSheetFile_));
}

void CLivePageSettings::CopyFrom(const CLivePageSettings& other) {
    // Copying onto itself changes nothing.
    if (this == &other) return;
    SetServe(other.serve_);
    SetPort(other.port_);
    SetAddress(other.address_);
    SetStyleSheetFile(other.styleSheetFile_);
}

bool CLivePageSettings::IsEqual(const CLivePageSettings& other) const {
    return serve_ == other.serve_ && port_ == other.port_ && address_ == other.address_ &&
           styleSheetFile_ == other.styleSheetFile_;
}

// A port above kMaxPort is stored as kMaxPort.
void CLivePageSettings::SetPort(unsigned port) { SetValue(port_, std::min(port, kMaxPort)); }

void CLivePageSettings::SetAddress(const std::wstring& address) {
    const std::wstring trimmed = Trim(address);
    // Surrounding blanks are trimmed, and an address left empty, such as "   ", becomes the
    // loopback address.
    SetExactText(address_, trimmed.empty() ? std::wstring(kLoopbackAddress) : trimmed);
}

}  // namespace norvalo
