#pragma once
// The locales this system knows, for naming the translation files: a translation file is called
// after its locale ("en_US.lang") and listed under the name the system gives that locale.
#include <map>
#include <string>
#include <string_view>

namespace norvalo {

// Every supported locale that names both a language and a country, keyed by its code in capitals
// (ISO 639 language, "_", ISO 3166 country: "EN_US", "FI_FI"), mapped to the locale's name as
// shown in `displayLocale` ("English (United States)"; in Finnish "englanti (Yhdysvallat)").
// An empty `displayLocale` shows the names in the user's interface language, which comes from
// LC_ALL, LC_MESSAGES or LANG (English under LANG=C). The display locale is an ICU-style id such
// as "fi_FI" or "fi".
std::map<std::wstring, std::wstring> SystemLocales(std::string_view displayLocale = {});

}  // namespace norvalo
