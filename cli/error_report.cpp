#include "error_report.h"

#include <iostream>

#include "command_line.h"
#include "line_escape.h"

void ReportError(const std::string& message) {
    std::cerr << "quorvel-cli: " << EscapeControlCharacters(message) << "\n";
}

int ReportUsageError(const std::string& message) {
    ReportError(message + " (see quorvel-cli --help)");
    return kExitUsage;
}
