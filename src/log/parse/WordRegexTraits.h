#pragma once
// Regular expression traits for the game's wide text that do not depend on the process locale.
//
// Under LANG=C the C++ library classifies only ASCII letters, so "\w" would not match "ä" and a
// case-insensitive "Lukumäärä" would not match "LUKUMÄÄRÄ". These traits always use the classic
// locale for ASCII and treat every Latin letter of Windows-1252 as a letter of its case.
#include <array>

#include <boost/regex.hpp>

namespace norvalo {

class CWordRegexTraits : public boost::cpp_regex_traits<wchar_t> {
public:
    CWordRegexTraits();

    wchar_t translate_nocase(wchar_t c) const;
    wchar_t translate(wchar_t c) const { return c; }
    wchar_t translate(wchar_t c, bool icase) const { return icase ? translate_nocase(c) : c; }
    wchar_t tolower(wchar_t c) const;
    wchar_t toupper(wchar_t c) const;
    bool isctype(wchar_t c, char_class_type mask) const;
    // The locale stays classic whatever a caller imbues.
    locale_type imbue(locale_type) { return getloc(); }

private:
    struct NoTable {};
    explicit CWordRegexTraits(NoTable);
    bool ClassifySlow(wchar_t c, char_class_type mask) const;
    // Every class bit each of the first 256 characters has: a character is in a class when it has
    // any of the class's bits, so one table answers every class of the game's code page. Built once
    // for the process: every compiled expression holds traits of its own.
    static const std::array<char_class_type, 256>& ClassBits();
    const std::array<char_class_type, 256>* classBits_ = nullptr;
};

using CLogRegex = boost::basic_regex<wchar_t, CWordRegexTraits>;

}  // namespace norvalo
