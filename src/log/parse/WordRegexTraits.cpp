#include "log/parse/WordRegexTraits.h"

#include "platform/TextCase.h"

namespace norvalo {

CWordRegexTraits::CWordRegexTraits() : CWordRegexTraits(NoTable{}) { classBits_ = &ClassBits(); }

CWordRegexTraits::CWordRegexTraits(NoTable) { boost::cpp_regex_traits<wchar_t>::imbue(std::locale::classic()); }

const std::array<CWordRegexTraits::char_class_type, 256>& CWordRegexTraits::ClassBits() {
    static const auto table = [] {
        const CWordRegexTraits traits{NoTable{}};
        std::array<char_class_type, 256> bits{};
        for (wchar_t c = 0; c < 256; ++c)
            for (unsigned bit = 0; bit < sizeof(char_class_type) * 8; ++bit)
                if (traits.ClassifySlow(c, char_class_type{1} << bit)) bits[c] |= char_class_type{1} << bit;
        return bits;
    }();
    return table;
}

wchar_t CWordRegexTraits::translate_nocase(wchar_t c) const { return ToLowerChar(c); }

wchar_t CWordRegexTraits::tolower(wchar_t c) const { return ToLowerChar(c); }

wchar_t CWordRegexTraits::toupper(wchar_t c) const { return ToUpperChar(c); }

bool CWordRegexTraits::isctype(wchar_t c, char_class_type mask) const {
    if (c >= 0 && c < 256) return ((*classBits_)[c] & mask) != 0;
    return ClassifySlow(c, mask);
}

bool CWordRegexTraits::ClassifySlow(wchar_t c, char_class_type mask) const {
    // A Latin letter above ASCII belongs to every class an ASCII letter of the same case belongs
    // to ("g" rather than "a", so that letters are never hexadecimal digits).
    if (c >= 0x80 && IsCodePageLetter(c)) {
        const bool upper = ToLowerChar(c) != c;
        return boost::cpp_regex_traits<wchar_t>::isctype(upper ? L'G' : L'g', mask);
    }
    return boost::cpp_regex_traits<wchar_t>::isctype(c, mask);
}

}  // namespace norvalo
