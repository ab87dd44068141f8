#pragma once
// Protection of the FTP password in the settings file: RC4 with a key derived from an MD5 hash of a
// pass phrase, as the Windows cryptography provider of the program's first versions did it, so
// that files written there still decode. It keeps the password from being read at a glance, not
// from someone who has the program.
#include <tinyxml2.h>

#include <string>
#include <string_view>

namespace norvalo {

// The pass phrase the program has always used; the settings may name another one.
inline constexpr std::wstring_view kDefaultPasswordPassPhrase = L"Vilkas84";

class CCryptString {
public:
    CCryptString();
    virtual ~CCryptString() = default;

    // Whether MD5 and RC4 can be used (OpenSSL's legacy provider holds RC4).
    bool IsAvailable() const { return available_; }

    // The cipher of the password's UTF-16LE bytes, as UTF-16 code units (as many as the password
    // has); empty for an empty password or when the cipher is not available.
    static std::u16string Encrypt(std::wstring_view password, std::wstring_view passPhrase = kDefaultPasswordPassPhrase);
    // The inverse; empty when the cipher is not available.
    static std::wstring Decrypt(std::u16string_view cipher, std::wstring_view passPhrase = kDefaultPasswordPassPhrase);

private:
    bool available_ = false;
};

// The settings file's `password` element. The enciphered code units are stored as the element's
// text, as the program always did, whenever that text reads back unchanged; otherwise (a zero or a
// lone surrogate unit, which no text can carry) as hexadecimal UTF-16LE bytes with the attribute
// encoding="hex", which older files never contain.
void WritePasswordElement(tinyxml2::XMLElement* element, std::wstring_view password,
                          std::wstring_view passPhrase = kDefaultPasswordPassPhrase);
std::wstring ReadPasswordElement(const tinyxml2::XMLElement* element,
                                 std::wstring_view passPhrase = kDefaultPasswordPassPhrase);

}  // namespace norvalo
