// Single-byte code pages of the saver's texts and city lists: 1251 (Cyrillic) for the
// texts and "town_ru", 1252 (Western) for "town_en". Texts are written as UTF-8 in the
// source and converted here, at compile time for the built-in tables (a character the
// code page lacks stops the build) and at run time for the city-list builder.
#pragma once

#include <cstddef>

enum CodePage { kCp1251 = 1251, kCp1252 = 1252 };

namespace codepage_detail {

// Bytes 0x80..0xBF of code page 1251; 0 marks a byte the code page leaves undefined.
constexpr char32_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};  // C0..FF: U+0410..U+044F, А..я in order

// Bytes 0x80..0x9F of code page 1252; A0..FF are U+00A0..U+00FF.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

// Not constexpr on purpose: reaching it while a table is converted at compile time
// makes the build fail at the offending text.
inline int text_not_in_code_page() { return -1; }

}  // namespace codepage_detail

// The character of a byte, or 0 for a byte the code page leaves undefined.
constexpr char32_t code_point_of(unsigned char byte, CodePage page) {
    if (byte < 0x80) return byte;
    if (page == kCp1251) {
        if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
        return codepage_detail::kCp1251High[byte - 0x80];
    }
    if (byte >= 0xA0) return byte;
    return codepage_detail::kCp1252High[byte - 0x80];
}

// The byte of a character, or -1 when the code page has none.
constexpr int byte_of(char32_t c, CodePage page) {
    if (c == 0) return 0;
    if (c < 0x80) return static_cast<int>(c);
    for (int b = 0x80; b <= 0xFF; ++b)
        if (code_point_of(static_cast<unsigned char>(b), page) == c) return b;
    return -1;
}

// Converts zero-terminated UTF-8 into the code page. Writes at most out_size bytes
// including the terminating zero (out may be null to measure). Returns the length
// without the zero, or -1 for malformed UTF-8, a character the code page lacks, or an
// output that does not fit.
constexpr long utf8_to_codepage(const char* utf8, char* out, std::size_t out_size, CodePage page) {
    std::size_t n = 0;
    for (std::size_t i = 0; utf8[i] != 0;) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        int extra = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else {
            return -1;
        }
        ++i;
        for (int k = 0; k < extra; ++k, ++i) {
            const unsigned char next = static_cast<unsigned char>(utf8[i]);
            if ((next & 0xC0) != 0x80) return -1;  // also stops at the terminating zero
            c = (c << 6) | (next & 0x3F);
        }
        const int byte = byte_of(c, page);
        if (byte < 0) return -1;
        if (out != nullptr) {
            if (n + 1 >= out_size) return -1;
            out[n] = static_cast<char>(byte);
        }
        ++n;
    }
    if (out != nullptr) {
        if (n >= out_size) return -1;
        out[n] = 0;
    }
    return static_cast<long>(n);
}

// A list of UTF-8 texts converted at compile time into one block of zero-terminated
// code-page strings, in the order given.
template <std::size_t Size>
struct EncodedTexts {
    char bytes[Size];
};

constexpr std::size_t encoded_size(const char* const* texts, std::size_t count, CodePage page) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const long n = utf8_to_codepage(texts[i], nullptr, 0, page);
        total += static_cast<std::size_t>(n < 0 ? codepage_detail::text_not_in_code_page() : n) + 1;
    }
    return total;
}

template <std::size_t Size>
constexpr EncodedTexts<Size> encode_texts(const char* const* texts, std::size_t count, CodePage page) {
    EncodedTexts<Size> out{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const long n = utf8_to_codepage(texts[i], out.bytes + at, Size - at, page);
        at += static_cast<std::size_t>(n < 0 ? codepage_detail::text_not_in_code_page() : n) + 1;
    }
    return out;
}

// Start of the index-th string of an encoded block (walks the zeros; for start-up use).
inline const char* encoded_text(const char* bytes, std::size_t index) {
    while (index-- > 0)
        while (*bytes++ != 0) {
        }
    return bytes;
}
