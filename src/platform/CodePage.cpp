#include "platform/CodePage.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvalo {

namespace {
// 0x80..0x9F; the remaining bytes are identical to their Unicode code points.
constexpr std::array<wchar_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char EncodeChar(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

// Widens the bytes sixteen at a time while any sixteen are left; returns how many it widened, and
// sets `high` when one of them lies in 0x80..0x9F. The compiler does not vectorise the plain loop at
// the optimisation level of our builds, and every line of a log is widened.
size_t WidenBlocks([[maybe_unused]] const unsigned char* raw, [[maybe_unused]] size_t size,
                   [[maybe_unused]] wchar_t* decoded, bool& high) {
    high = false;
#if defined(__SSE2__)
    static_assert(sizeof(wchar_t) == 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i minusOne = _mm_set1_epi8(-1);
    __m128i anyHigh = zero;
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
        // 0x80..0x9F become 0..31 and are the only bytes that then compare as 0 <= b < 32 (signed).
        const __m128i shifted = _mm_xor_si128(bytes, flip);
        anyHigh = _mm_or_si128(anyHigh, _mm_and_si128(_mm_cmpgt_epi8(shifted, minusOne), _mm_cmplt_epi8(shifted, below)));
        const __m128i first = _mm_unpacklo_epi8(bytes, zero);
        const __m128i second = _mm_unpackhi_epi8(bytes, zero);
        auto* to = reinterpret_cast<__m128i*>(decoded + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(first, zero));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(first, zero));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(second, zero));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(second, zero));
    }
    high = _mm_movemask_epi8(anyHigh) != 0;
    return i;
#else
    return 0;
#endif
}
}  // namespace

void AppendWindows1252(std::string_view bytes, std::wstring& out) {
    // Every log line passes through here. Bytes stand for their own code points except 0x80..0x9F:
    // widen all, then mend those few if there are any.
    const size_t at = out.size();
    out.resize(at + bytes.size());
    wchar_t* decoded = out.data() + at;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    bool high = false;
    size_t i = WidenBlocks(raw, bytes.size(), decoded, high);
    for (; i < bytes.size(); ++i) {
        decoded[i] = static_cast<wchar_t>(raw[i]);
        high = high || (raw[i] >= 0x80 && raw[i] <= 0x9F);
    }
    if (!high) return;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (raw[i] >= 0x80 && raw[i] <= 0x9F) decoded[i] = kHighControls[raw[i] - 0x80];
}

void DecodeWindows1252(std::string_view bytes, std::wstring& out) {
    out.clear();
    AppendWindows1252(bytes, out);
}

std::wstring DecodeWindows1252(std::string_view bytes) {
    std::wstring out;
    DecodeWindows1252(bytes, out);
    return out;
}

std::string EncodeWindows1252(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out.push_back(EncodeChar(c));
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) AppendUtf8(out, static_cast<char32_t>(wc));
    return out;
}

std::wstring FromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + extra >= bytes.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<unsigned char>(bytes[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (cont & 0x3F);
        }
        // Overlong forms, encoded surrogates and code points past Unicode are not characters: they
        // would not come back from ToUtf8 the way they went in.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && (c < kSmallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) valid = false;
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += extra + 1;
    }
    return out;
}

}  // namespace norvalo
