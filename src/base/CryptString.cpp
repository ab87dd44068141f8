/*
 * Enciphers and deciphers the settings password and stores it in an XML element. A password
 * becomes UTF-16 code units, then little-endian bytes, and passes through RC4 keyed from an MD5
 * digest of the pass phrase's UTF-16LE bytes. The cipher bytes are then read back as 16-bit units.
 * A single lazily built CRc4Provider supplies the MD5 and RC4 algorithms to every call.
 * WritePasswordElement stores the units as element text when a print-and-parse round trip keeps
 * them intact, otherwise as hex with an encoding attribute. ReadPasswordElement picks the matching
 * path and deciphers.
 */
#include "base/CryptString.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/SettingsXml.h"
#include "platform/CodePage.h"

namespace norvalo {
namespace {

// RC4 lives in OpenSSL's legacy provider; a library context of our own loads it without touching
// the process-wide defaults other code may rely on.
class CRc4Provider {
public:
    // Any step may fail and leave its pointer null, which IsAvailable then reports. The providers
    // are loaded into context_, so the fetches below search only this context.
    CRc4Provider() {
        context_ = OSSL_LIB_CTX_new();
        if (!context_) return;
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
        defaults_ = OSSL_PROVIDER_load(context_, "default");
        rc4_ = EVP_CIPHER_fetch(context_, "RC4", nullptr);
        md5_ = EVP_MD_fetch(context_, "MD5", nullptr);
    }
    // Frees in reverse order of creation. The OpenSSL free functions accept null, so a partly
    // built provider is torn down the same way.
    ~CRc4Provider() {
        EVP_MD_free(md5_);
        EVP_CIPHER_free(rc4_);
        if (defaults_) OSSL_PROVIDER_unload(defaults_);
        if (legacy_) OSSL_PROVIDER_unload(legacy_);
        OSSL_LIB_CTX_free(context_);
    }
    CRc4Provider(const CRc4Provider&) = delete;
    CRc4Provider& operator=(const CRc4Provider&) = delete;

    // Built on first use, with thread-safe initialisation of the function-local static, and
    // destroyed at exit.
    static const CRc4Provider& Instance() {
        static const CRc4Provider provider;
        return provider;
    }

    bool IsAvailable() const { return rc4_ && md5_; }
    const EVP_CIPHER* Rc4() const { return rc4_; }
    const EVP_MD* Md5() const { return md5_; }

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* defaults_ = nullptr;
    EVP_CIPHER* rc4_ = nullptr;
    EVP_MD* md5_ = nullptr;
};

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        // U+1F600 gives 0xF600 after the subtraction, so the high unit is 0xD800+0x3D=0xD83D and
        // the low unit is 0xDC00+0x200=0xDE00.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            // Values above U+10FFFF become U+FFFD. Smaller values pass through as one unit, lone
            // surrogates included.
            units.push_back(c > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(c));
        }
    }
    return units;
}

// Pairs of surrogates join; a lone surrogate stays a unit of its own, so nothing is lost.
std::wstring FromUtf16(std::u16string_view units) {
    std::wstring text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // D83D followed by DE00 joins to 0x10000+(0x3D<<10)+0x200=0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

std::vector<unsigned char> LittleEndianBytes(std::u16string_view units) {
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // Low byte first, so u'A' (0x0041) becomes 41 00.
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

std::u16string UnitsFromBytes(const std::vector<unsigned char>& bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd trailing byte is dropped. Ciphers keep their input length, so those made from
    // LittleEndianBytes are always even.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return units;
}

// The Windows base provider derives a 40-bit RC4 key from a hash: the first five bytes of the MD5
// digest, followed by eleven zero bytes (its zero salt), make the 16-byte RC4 key.
std::optional<std::array<unsigned char, 16>> DeriveKey(const CRc4Provider& provider, std::wstring_view passPhrase) {
    // The phrase is hashed as UTF-16LE bytes, the same encoding the password gets.
    const auto phrase = LittleEndianBytes(ToUtf16(passPhrase));
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(phrase.data(), phrase.size(), digest.data(), &digestLength, provider.Md5(), nullptr) != 1 ||
        digestLength < 5)
        return std::nullopt;
    std::array<unsigned char, 16> key{};
    std::copy_n(digest.begin(), 5, key.begin());
    return key;
}

// RC4 is its own inverse: one function enciphers and deciphers.
std::optional<std::vector<unsigned char>> ApplyRc4(std::vector<unsigned char> bytes, std::wstring_view passPhrase) {
    const auto& provider = CRc4Provider::Instance();
    if (!provider.IsAvailable()) return std::nullopt;
    const auto key = DeriveKey(provider, passPhrase);
    if (!key) return std::nullopt;
    // The deleter frees the context on every return path, the failures included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // RC4 is a stream cipher, so the output has as many bytes as the input. The 16 spare bytes
    // only give room for the final call, and the resize trims to what was written.
    std::vector<unsigned char> out(bytes.size() + 16);
    int length = 0;
    int finalLength = 0;
    // The null IV is fine because RC4 takes none.
    if (!context || EVP_EncryptInit_ex2(context.get(), provider.Rc4(), key->data(), nullptr, nullptr) != 1 ||
        EVP_EncryptUpdate(context.get(), out.data(), &length, bytes.data(), static_cast<int>(bytes.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + length, &finalLength) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(length + finalLength));
    return out;
}

// Whether the units come back unchanged from the element text of a printed and re-read document (a
// zero unit cuts the text short, a lone surrogate becomes a replacement character).
bool SurvivesAsElementText(std::u16string_view units) {
    const std::wstring text = FromUtf16(units);
    tinyxml2::XMLDocument document;
    // The units are printed and parsed exactly as WritePasswordElement would store them.
    settingsxml::AddText(&document, "password", text);
    const std::string printed = settingsxml::PrintDocument(document);
    tinyxml2::XMLDocument reread;
    if (reread.Parse(printed.data(), printed.size()) != tinyxml2::XML_SUCCESS) return false;
    return settingsxml::ElementText(reread.FirstChildElement("password")) == text;
}

std::string ToHex(std::u16string_view units) {
    // Four lowercase digits per unit, low byte first: unit 0x00E9 becomes "e900".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : LittleEndianBytes(units)) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0xF]);
    }
    return hex;
}

std::optional<std::u16string> FromHex(std::string_view hex) {
    // A valid text has four digits per unit, so any other length is refused. This also keeps the
    // paired read of hex[i+1] in range.
    if (hex.size() % 4 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return UnitsFromBytes(bytes);
}

constexpr const char* kEncodingAttribute = "encoding";
constexpr const char* kHexEncoding = "hex";

}  // namespace

// Captures, once per object, whether the shared provider found both algorithms.
CCryptString::CCryptString() : available_(CRc4Provider::Instance().IsAvailable()) {}

std::u16string CCryptString::Encrypt(std::wstring_view password, std::wstring_view passPhrase) {
    // A temporary object checks availability, so an unavailable cipher gives an empty result
    // rather than plain text.
    if (password.empty() || !CCryptString().IsAvailable()) return {};
    const auto cipher = ApplyRc4(LittleEndianBytes(ToUtf16(password)), passPhrase);
    // RC4 keeps the length, so the cipher has as many units as the password's UTF-16 form.
    return cipher ? UnitsFromBytes(*cipher) : std::u16string{};
}

// The whole cipher is deciphered, however long; the password ends at its first zero unit, as a
// password typed into the program never holds one.
std::wstring CCryptString::Decrypt(std::u16string_view cipher, std::wstring_view passPhrase) {
    if (cipher.empty() || !CCryptString().IsAvailable()) return {};
    const auto plain = ApplyRc4(LittleEndianBytes(cipher), passPhrase);
    if (!plain) return {};
    std::u16string units = UnitsFromBytes(*plain);
    if (const auto zero = units.find(u'\0'); zero != std::u16string::npos) units.resize(zero);
    return FromUtf16(units);
}

void WritePasswordElement(tinyxml2::XMLElement* element, std::wstring_view password, std::wstring_view passPhrase) {
    const std::u16string cipher = CCryptString::Encrypt(password, passPhrase);
    // The old attribute and children go first. An empty cipher then leaves an empty element, and a
    // switch from hex back to text leaves no stale encoding attribute.
    element->DeleteAttribute(kEncodingAttribute);
    element->DeleteChildren();
    if (cipher.empty()) return;
    if (SurvivesAsElementText(cipher)) {
        element->SetText(ToUtf8(FromUtf16(cipher)).c_str());
    } else {
        element->SetAttribute(kEncodingAttribute, kHexEncoding);
        element->SetText(ToHex(cipher).c_str());
    }
}

std::wstring ReadPasswordElement(const tinyxml2::XMLElement* element, std::wstring_view passPhrase) {
    // A missing element reads as an empty password.
    if (!element) return {};
    const char* encoding = element->Attribute(kEncodingAttribute);
    if (encoding && std::string_view(encoding) == kHexEncoding) {
        const char* hex = element->GetText();
        const auto cipher = FromHex(hex ? hex : "");
        // Bad hex digits or a wrong length give an empty password instead of deciphering garbage.
        return cipher ? CCryptString::Decrypt(*cipher, passPhrase) : std::wstring{};
    }
    // Any other encoding value, or none, is read as element text.
    return CCryptString::Decrypt(ToUtf16(settingsxml::ElementText(element)), passPhrase);
}

}  // namespace norvalo
