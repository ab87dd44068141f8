#pragma once
// Why a settings file did not load, as one sentence a user understands: the file, the line and what
// is wrong ("…/Norvalo.settings: cannot be read: Permission denied", "…: line 12: the element
// `teams` is not closed"). The command line prints it under the program's Finnish heading and the
// desktop's message box shows the same; the application log keeps the XML reader's own wording.
#include <tinyxml2.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace norvalo {

// A file that could not be read at all: missing, not permitted, a folder, a pipe.
std::wstring DescribeUnreadableSettings(const std::filesystem::path& file, const std::error_code& error);

// A file that was read but is not well-formed XML, from the reader's error.
std::wstring DescribeMalformedSettings(const std::filesystem::path& file, const tinyxml2::XMLDocument& document);

}  // namespace norvalo
