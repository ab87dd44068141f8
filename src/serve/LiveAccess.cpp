/*
 * Decides who may read the live page: it recognises loopback addresses, makes a random hexadecimal
 * token from OpenSSL's generator and compares a given token with the expected one.
 */
#include "serve/LiveAccess.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>

namespace norvalo {

bool IsLoopbackAddress(std::string_view address) {
    const std::string text(address);
    if (text == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string MakeAccessToken() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        // High half of the byte first, so 0xA7 gives "a7" and the 16 bytes give 32 digits.
        token += kDigits[byte >> 4];
        token += kDigits[byte & 0x0F];
    }
    return token;
}

bool TokenMatches(std::string_view expected, std::string_view given) {
    // An empty expected token matches nothing, not even an empty given one.
    if (expected.empty()) return false;
    // The length of a token is no secret; its digits are.
    if (expected.size() != given.size()) return false;
    return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace norvalo
