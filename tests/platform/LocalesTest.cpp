// The system's locale list that names the translation files: codes in capitals with a language and
// a country, named in the interface language or in a chosen one.
#include "platform/Locales.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/CodePage.h"

namespace norvalo {
namespace {

TEST(LocalesTest, NamesFollowTheInterfaceLanguageWhichIsEnglishUnderLangC) {
    const auto locales = SystemLocales();
    ASSERT_TRUE(locales.contains(L"EN_US"));
    ASSERT_TRUE(locales.contains(L"FI_FI"));
    EXPECT_EQ(locales.at(L"EN_US"), L"English (United States)");
    EXPECT_EQ(locales.at(L"FI_FI"), L"Finnish (Finland)");
    EXPECT_EQ(locales.at(L"SV_FI"), L"Swedish (Finland)");
    EXPECT_EQ(locales, SystemLocales("en"));
}

TEST(LocalesTest, NamesInAChosenDisplayLanguage) {
    const auto locales = SystemLocales("fi_FI");
    ASSERT_TRUE(locales.contains(L"FI_FI"));
    EXPECT_EQ(locales.at(L"FI_FI"), L"suomi (Suomi)");
    EXPECT_EQ(locales.at(L"EN_US"), L"englanti (Yhdysvallat)");
    EXPECT_EQ(SystemLocales("de_DE").at(L"DE_DE"), L"Deutsch (Deutschland)");
}

TEST(LocalesTest, EveryCodeIsALanguageAndACountryInCapitals) {
    const auto locales = SystemLocales();
    EXPECT_GT(locales.size(), 100u);
    const std::regex code("[A-Z]{2,3}_[A-Z]{2}");
    for (const auto& [key, name] : locales) {
        EXPECT_TRUE(std::regex_match(ToUtf8(key), code)) << ToUtf8(key);
        EXPECT_FALSE(name.empty()) << ToUtf8(key);
    }
    EXPECT_FALSE(locales.contains(L"ES_419"));  // a region of several countries
    EXPECT_FALSE(locales.contains(L"EN"));      // a language alone
    // Script variants ("sr_Latn_RS", "sr_Cyrl_RS") fold into one code named without the script.
    ASSERT_TRUE(locales.contains(L"SR_RS"));
    EXPECT_EQ(locales.at(L"SR_RS"), L"Serbian (Serbia)");
}

}  // namespace
}  // namespace norvalo
