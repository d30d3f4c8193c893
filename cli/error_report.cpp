#include "cli/error_report.h"

#include <iostream>

#include "cli/command_line.h"
#include "report/line_escape.h"

namespace quorvel::cli {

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

void WriteErrorLine(const std::string& message, const std::string& hint) {
    std::cerr << "quorvel-cli: " << CutToReadableLength(report::EscapeControlCharacters(message))
              << hint << "\n";
}

}  // namespace

void ReportError(const std::string& message) { WriteErrorLine(message, ""); }

int ReportUsageError(const std::string& message, const std::string& command) {
    WriteErrorLine(message,
                   " (see quorvel-cli " + (command.empty() ? "" : command + " ") + "--help)");
    return kExitUsage;
}

}  // namespace quorvel::cli
