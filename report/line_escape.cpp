#include "report/line_escape.h"

#include <cstdint>

#include "air/code_page_1252.h"

namespace quorvel::report {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint8_t kDelete = 0x7F;
// UTF-8 spells U+0080 to U+009F as 0xC2 followed by the code point itself.
constexpr std::uint8_t kC1Lead = 0xC2;
constexpr std::uint8_t kC1First = 0x80;
constexpr std::uint8_t kC1Last = 0x9F;

struct EscapeRules {
    bool quoteAndBackslash;  // " and \ get a backslash (the text stands between quotes)
    bool namedBreaks;        // \r, \n and \t by their letters
    bool deleteCharacter;    // DEL counts as a control
    bool c1Controls;         // U+0080 to U+009F count as controls
    const char* codePrefix;  // what comes before a control's two hex digits
};

constexpr EscapeRules kErrorLine{false, false, true, false, "\\x"};
constexpr EscapeRules kQuotedLine{true, true, true, true, "\\x"};

const char* NamedBreak(char c) {
    switch (c) {
        case '\r': return "\\r";
        case '\n': return "\\n";
        case '\t': return "\\t";
        default: return nullptr;
    }
}

void AppendCode(std::string& escaped, const char* prefix, std::uint8_t code) {
    escaped += prefix;
    escaped += kHexDigits[code >> 4];
    escaped += kHexDigits[code & 0xF];
}

std::string Escape(const std::string& utf8, const EscapeRules& rules) {
    std::string escaped;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const auto byte = static_cast<std::uint8_t>(c);
        const char* named = rules.namedBreaks ? NamedBreak(c) : nullptr;
        if (rules.quoteAndBackslash && (c == '"' || c == '\\')) {
            escaped += '\\';
            escaped += c;
        } else if (named) {
            escaped += named;
        } else if (byte < 0x20 || (rules.deleteCharacter && byte == kDelete)) {
            AppendCode(escaped, rules.codePrefix, byte);
        } else if (rules.c1Controls && byte == kC1Lead && i + 1 < utf8.size() &&
                   static_cast<std::uint8_t>(utf8[i + 1]) >= kC1First &&
                   static_cast<std::uint8_t>(utf8[i + 1]) <= kC1Last) {
            AppendCode(escaped, rules.codePrefix, static_cast<std::uint8_t>(utf8[++i]));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string EscapeControlCharacters(const std::string& utf8) { return Escape(utf8, kErrorLine); }

std::string QuotedText(const std::string& cp1252) {
    return "\"" + Escape(air::Cp1252ToUtf8(cp1252), kQuotedLine) + "\"";
}

}  // namespace quorvel::report
