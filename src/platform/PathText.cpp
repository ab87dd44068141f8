/*
 * Converts between wide text and paths through UTF-8 in both directions.
 */
#include "platform/PathText.h"

#include "platform/CodePage.h"

namespace norvalo {

std::filesystem::path PathFromText(std::wstring_view text) { return std::filesystem::path(ToUtf8(text)); }

std::wstring PathToText(const std::filesystem::path& path) { return FromUtf8(path.native()); }

}  // namespace norvalo
