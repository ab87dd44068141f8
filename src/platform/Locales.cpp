#include "platform/Locales.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <string>

#include "platform/CodePage.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {

bool IsLetters(std::string_view text) {
    for (char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

// Regions such as "419" (Latin America) or "001" (the world) are not countries: a translation
// file is always named after a language as spoken in one country.
bool IsCountryCode(std::string_view region) {
    return region.size() == 2 && IsLetters(region);
}

std::wstring ToWide(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    return FromUtf8(utf8);
}

}  // namespace

std::map<std::wstring, std::wstring> SystemLocales(std::string_view displayLocale) {
    const icu::Locale display =
        displayLocale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(displayLocale).c_str());
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    std::map<std::wstring, std::wstring> locales;
    for (int32_t i = 0; i < count; ++i) {
        const std::string_view language = available[i].getLanguage();
        const std::string_view country = available[i].getCountry();
        if (!IsLetters(language) || !IsCountryCode(country)) continue;
        std::wstring code = ToUpper(FromUtf8(std::string(language) + "_" + std::string(country)));
        if (locales.contains(code)) continue;  // "sr_Cyrl_RS" and "sr_Latn_RS" are both SR_RS
        // Named without the script or variant, as the code is.
        const icu::Locale plain(std::string(language).c_str(), std::string(country).c_str());
        icu::UnicodeString name;
        plain.getDisplayName(display, name);
        locales.emplace(std::move(code), ToWide(name));
    }
    return locales;
}

}  // namespace norvalo
