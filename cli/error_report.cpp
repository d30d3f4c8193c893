#include "error_report.h"

#include <cstdio>
#include <iostream>

#include "command_line.h"

namespace {

// A line stays readable however long the input it quotes: CLI11's own messages repeat
// unexpected arguments whole.
constexpr std::size_t kMaxMessageBytes = 400;
constexpr char kEllipsis[] = "\xE2\x80\xA6";

// Cut at a character boundary of the UTF-8 text.
std::string CutToReadableLength(const std::string& text) {
    if (text.size() <= kMaxMessageBytes) return text;
    std::size_t end = kMaxMessageBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + kEllipsis;
}

std::string EscapeControlCharacters(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}


void WriteErrorLine(const std::string& message, const char* hint) {
    std::cerr << "quorvel-cli: " << CutToReadableLength(EscapeControlCharacters(message)) << hint
              << "\n";
}

}  // namespace

void ReportError(const std::string& message) { WriteErrorLine(message, ""); }

int ReportUsageError(const std::string& message) {
    WriteErrorLine(message, " (see quorvel-cli --help)");
    return kExitUsage;
}
