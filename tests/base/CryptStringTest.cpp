#include "base/CryptString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SettingsXml.h"
#include "platform/CodePage.h"

namespace norvalo {
namespace {

// Cipher texts computed by an independent RC4 with the Windows base provider's 40-bit key rule
// (tests/reference/password_vectors.py): what the program wrote into settings files on Windows.
struct CipherVector {
    std::wstring password;
    std::u16string cipher;
};

const std::vector<CipherVector> kWindowsVectors = {
    {L"salasana", {0xEE8B, 0x4745, 0xFFD2, 0x8727, 0x0886, 0xC059, 0x021F, 0x133E}},
    {L"Pilkki2024!", {0xEEA8, 0x474D, 0xFFD2, 0x872D, 0x089E, 0xC051, 0x0243, 0x136F, 0x50BB, 0x7E42, 0x4AF7}},
    {L"äÖå €", {0xEE1C, 0x47F2, 0xFF5B, 0x8766, 0x2859}},
    {L"a", {0xEE99}},
    {L"ftp-pass:Kala#7",
     {0xEE9E, 0x4750, 0xFFCE, 0x876B, 0x0885, 0xC059, 0x0202, 0x132C, 0x50B3, 0x7E3D, 0x4AB7, 0x65E6, 0xD314, 0x3259,
      0xE25A}},
};

TEST(CryptStringTest, EnciphersAsTheWindowsProviderDid) {
    ASSERT_TRUE(CCryptString().IsAvailable());
    for (const auto& vector : kWindowsVectors) {
        EXPECT_EQ(CCryptString::Encrypt(vector.password), vector.cipher) << ToUtf8(vector.password);
        EXPECT_EQ(CCryptString::Decrypt(vector.cipher), vector.password) << ToUtf8(vector.password);
    }
}

TEST(CryptStringTest, EmptyPasswordAndEmptyCipherStayEmpty) {
    EXPECT_TRUE(CCryptString::Encrypt(L"").empty());
    EXPECT_TRUE(CCryptString::Decrypt(u"").empty());
}

TEST(CryptStringTest, AnotherPassPhraseGivesAnotherCipher) {
    const auto cipher = CCryptString::Encrypt(L"salasana", L"Toinen99");
    EXPECT_NE(cipher, kWindowsVectors[0].cipher);
    EXPECT_EQ(CCryptString::Decrypt(cipher, L"Toinen99"), L"salasana");
    EXPECT_NE(CCryptString::Decrypt(cipher), L"salasana");
}

// A `password` element as a settings file written on Windows holds it: the cipher units as text.
TEST(CryptStringTest, ReadsPasswordsStoredOnWindows) {
    for (const auto& vector : kWindowsVectors) {
        std::wstring stored;
        for (char16_t unit : vector.cipher) stored.push_back(static_cast<wchar_t>(unit));
        const std::string xml = "<password>" + ToUtf8(stored) + "</password>";
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(ReadPasswordElement(document.RootElement()), vector.password) << ToUtf8(vector.password);
    }
}

struct StoredCase {
    const char* what;
    std::wstring password;
    bool textForm;  // stored as the plain cipher text, which older versions read too
};

class PasswordElementTest : public ::testing::TestWithParam<StoredCase> {};

// Save the element into a printed settings document and read it back, as a save and a reload do.
TEST_P(PasswordElementTest, SurvivesASaveAndAReload) {
    const auto& param = GetParam();
    tinyxml2::XMLDocument document;
    settingsxml::AddDeclaration(document);
    auto* element = settingsxml::AddElement(&document, "password");
    WritePasswordElement(element, param.password);
    EXPECT_EQ(element->Attribute("encoding") == nullptr, param.textForm);

    const std::string printed = settingsxml::PrintDocument(document);
    tinyxml2::XMLDocument reread;
    ASSERT_EQ(reread.Parse(printed.data(), printed.size()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(ReadPasswordElement(reread.FirstChildElement("password")), param.password);
}

std::wstring Repeat(std::wstring_view text, int times) {
    std::wstring out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The keystream's seventh unit is 0x0271: a password with U+0271 there enciphers to a zero unit,
// with U+027C to a CR (written as a character reference, as the reader would turn a raw one into
// a line feed); U+36F8 first enciphers to a lone surrogate. Eighty characters reach units that are
// lone surrogates too.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordElementTest,
    ::testing::Values(StoredCase{"empty", L"", true}, StoredCase{"short", L"salasana", true},
                      StoredCase{"finnish", L"äÖå €", true}, StoredCase{"thirty_one", Repeat(L"k", 31), true},
                      StoredCase{"zero_unit", L"abcdef\u0271", false}, StoredCase{"carriage_return", L"abcdef\u027C", true},
                      StoredCase{"lone_surrogate", L"\u36F8kala", false}, StoredCase{"eighty", Repeat(L"Kala", 20), false},
                      StoredCase{"outside_bmp", L"\U0001F3A3pilkki", true}, StoredCase{"blanks", L"  ", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CryptStringTest, SamePasswordGivesTheSameStoredText) {
    tinyxml2::XMLDocument first, second;
    auto* a = settingsxml::AddElement(&first, "password");
    auto* b = settingsxml::AddElement(&second, "password");
    WritePasswordElement(a, L"salasana");
    WritePasswordElement(b, L"salasana");
    EXPECT_STREQ(a->GetText(), b->GetText());
}

TEST(CryptStringTest, MalformedHexFormReadsAsNoPassword) {
    for (const char* xml : {R"(<password encoding="hex">abc</password>)", R"(<password encoding="hex">zz00</password>)",
                            R"(<password encoding="hex"/>)"}) {
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(xml), tinyxml2::XML_SUCCESS);
        EXPECT_EQ(ReadPasswordElement(document.RootElement()), L"") << xml;
    }
}

}  // namespace
}  // namespace norvalo
