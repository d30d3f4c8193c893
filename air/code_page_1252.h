#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::air {

// The panel holds its texts in the Windows code page 1252, one byte per character. These
// convert between it and UTF-8 for the command line and for decoded text.

// UTF-8 text converted to code page 1252, or where and why that failed.
struct Cp1252Conversion {
    enum class Failure { kNone, kMalformedUtf8, kNotInCodePage };
    std::string text;  // complete only without a failure
    Failure failure = Failure::kNone;
    std::size_t failureOffset = 0;  // byte offset in the UTF-8 input
    char32_t codePoint = 0;         // the character the code page lacks
};
Cp1252Conversion ConvertUtf8ToCp1252(std::string_view utf8);

// Converts UTF-8 text to code page 1252; nothing when the text is no valid UTF-8 or holds a
// character the code page cannot represent.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// Converts code page 1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same value, and
// those convert back, so every byte the panel can hold can be given on the command line.
std::string Cp1252ToUtf8(std::string_view cp1252);

}  // namespace quorvel::air
