#include "panel/parse_hex_field.h"

namespace quorvel::panel {

namespace {

bool IsFieldSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::uint32_t ParseHexField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsFieldSpace(text[i])) ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
    }

    // The fields hold at most two characters; a longer text saturates at 2^32 - 1, sign
    // or not, as a 32-bit strtoul does.
    std::uint32_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) break;
        overflow = overflow || value > 0x0FFFFFFFu;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    if (overflow) return 0xFFFFFFFFu;
    return negative ? 0u - value : value;
}

}  // namespace quorvel::panel
