#include "cli/option_values.h"

#include <algorithm>
#include <cstdio>

#include "air/code_page_1252.h"

namespace quorvel::cli {

namespace {

// Long enough to recognise what was typed, short enough for one line.
constexpr std::size_t kQuotedCharacters = 40;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// In UTF-8 the bytes after the first one of a character have 10 as their top two bits.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string CodePointName(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

}  // namespace

// Counts characters, not bytes, and takes the continuation bytes along with their first byte, so
// the cut never splits a well-formed character. Forty letters are shown whole; of 41 the first 40
// appear with the ellipsis.
std::string QuoteInput(const std::string& text) {
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < text.size() && characters < kQuotedCharacters) {
        ++end;
        while (end < text.size() && IsUtf8Continuation(text[end])) ++end;
        ++characters;
    }
    return "\"" + text.substr(0, end) + (end < text.size() ? kEllipsis : "") + "\"";
}

Result<std::string> ToHexNumberField(const std::string& value, std::size_t maxDigits,
                                     bool emptyAllowed, const char* what) {
    const bool fits = (emptyAllowed || !value.empty()) && value.size() <= maxDigits &&
                      std::all_of(value.begin(), value.end(), IsHexDigit);
    if (!fits) {
        return Error{std::string(what) + " takes " + (emptyAllowed ? "0" : "1") + " to " +
                     std::to_string(maxDigits) + " hex digits, not " + QuoteInput(value)};
    }
    return value.empty() ? value : std::string(maxDigits - value.size(), '0') + value;
}

Result<std::string> ToDecimalDigitsField(const std::string& value, std::size_t maxDigits,
                                         const char* what, const char* otherForm) {
    if (value.size() > maxDigits || !std::all_of(value.begin(), value.end(), IsDecimalDigit)) {
        return Error{std::string(what) + " takes 0 to " + std::to_string(maxDigits) +
                     " digits 0 to 9, or " + otherForm + ", not " + QuoteInput(value)};
    }
    return value;
}

Result<std::string> ToFieldText(const std::string& utf8, std::size_t limit, const char* what) {
    air::Cp1252Conversion converted = air::ConvertUtf8ToCp1252(utf8);
    switch (converted.failure) {
        case air::Cp1252Conversion::Failure::kMalformedUtf8: {
            char where[64];
            std::snprintf(where, sizeof where, " (byte 0x%02X at offset %zu)",
                          static_cast<unsigned char>(utf8[converted.failureOffset]),
                          converted.failureOffset);
            return Error{std::string(what) + " is not valid UTF-8" + where};
        }
        case air::Cp1252Conversion::Failure::kNotInCodePage: {
            std::size_t end = converted.failureOffset + 1;
            while (end < utf8.size() && IsUtf8Continuation(utf8[end])) ++end;
            return Error{std::string(what) + " holds \"" +
                         utf8.substr(converted.failureOffset, end - converted.failureOffset) +
                         "\" (" + CodePointName(converted.codePoint) +
                         "), which code page 1252 cannot represent"};
        }
        case air::Cp1252Conversion::Failure::kNone: break;
    }
    if (converted.text.size() > limit) {
        return Error{std::string(what) + " takes at most " + std::to_string(limit) +
                     " characters, not " + std::to_string(converted.text.size())};
    }
    return std::move(converted.text);
}

Result<void> StoreField(Result<std::string> converted, std::string& field) {
    if (!converted) return Error{converted.error()};
    field = std::move(*converted);
    return {};
}

CLI::Validator PlainWholeNumber() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // CLI11 takes an empty string from a validator as acceptance and other text as the
            // error.
            if (!value.empty() && std::all_of(value.begin(), value.end(), IsDecimalDigit))
                return {};
            return "takes a plain whole number, not " + QuoteInput(value);
        },
        "");
}

std::vector<std::string> SplitShortOptionValues(std::vector<std::string> args) {
    std::vector<std::string> split;
    bool optionsEnded = false;
    for (std::string& arg : args) {
        // "--" ends the options, and it is passed on itself; what follows is left whole even if it
        // looks like "-o=x".
        optionsEnded = optionsEnded || arg == "--";
        // "-o=a.wav" becomes "-o" and "a.wav", and "-o=" becomes "-o" and an empty value. The test
        // on the second character leaves long options alone.
        if (!optionsEnded && arg.size() >= 3 && arg[0] == '-' && arg[1] != '-' && arg[2] == '=') {
            split.push_back(arg.substr(0, 2));
            split.push_back(arg.substr(3));
        } else {
            split.push_back(std::move(arg));
        }
    }
    return split;
}

}  // namespace quorvel::cli
