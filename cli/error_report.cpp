#include "error_report.h"

#include <cstdio>
#include <iostream>

#include "command_line.h"

namespace {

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

}  // namespace

void ReportError(const std::string& message) {
    std::cerr << "quorvel-cli: " << EscapeControlCharacters(message) << "\n";
}

int ReportUsageError(const std::string& message) {
    ReportError(message + " (see quorvel-cli --help)");
    return kExitUsage;
}
