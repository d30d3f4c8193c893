#include "air/code_page_1252.h"

#include <cstdint>
#include <utility>

#include "air/utf8_code_points.h"

namespace quorvel::air {

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1. Zero
// marks the five undefined bytes.
constexpr char32_t kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char32_t mapped = kHighControlRange[byte - 0x80];
    return mapped != 0 ? mapped : byte;
}

std::optional<unsigned char> ByteOf(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    for (unsigned i = 0; i < 32; ++i) {
        // The five undefined bytes stand for the C1 controls of their own value, both ways.
        const char32_t mapped = kHighControlRange[i] != 0 ? kHighControlRange[i] : 0x80 + i;
        if (mapped == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

Cp1252Conversion ConvertUtf8ToCp1252(std::string_view utf8) {
    Cp1252Conversion result;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> c = NextCodePoint(utf8, i);
        const std::optional<unsigned char> byte = c ? ByteOf(*c) : std::nullopt;
        if (!byte) {
            result.failure = c ? Cp1252Conversion::Failure::kNotInCodePage
                               : Cp1252Conversion::Failure::kMalformedUtf8;
            result.failureOffset = start;
            result.codePoint = c.value_or(0);
            return result;
        }
        result.text += static_cast<char>(*byte);
    }
    return result;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    Cp1252Conversion conversion = ConvertUtf8ToCp1252(utf8);
    if (conversion.failure != Cp1252Conversion::Failure::kNone) return std::nullopt;
    return std::move(conversion.text);
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    for (const char c : cp1252) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace quorvel::air
