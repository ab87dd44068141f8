#pragma once
// Sheet names that spreadsheet programs accept. They refuse a name that holds one of [ ] * ? : / \,
// that begins or ends with an apostrophe, or that is empty; many stop at 31 characters; and the
// names of one file must differ without regard to letter case (CODFSpreadSheet::AddTable checks
// that).
#include <cstddef>
#include <string>
#include <string_view>

namespace norvalo {

inline constexpr size_t kMaxSheetNameLength = 31;

// The wanted name with every refused character (and every control character) replaced by "_",
// blanks and apostrophes trimmed from both ends, and cut to the longest length readers accept.
// Empty when nothing of the name is left.
std::wstring ValidSheetName(std::wstring_view wanted);

// A valid name that ends in `suffix` (such as " (3)"): the base is cut so that the whole fits.
std::wstring ValidSheetName(std::wstring_view base, std::wstring_view suffix);

}  // namespace norvalo
