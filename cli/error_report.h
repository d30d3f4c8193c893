#pragma once

#include <string>

namespace quorvel::cli {

// Writes "quorvel-cli: MESSAGE" as one line on standard error. Control characters, which
// quoted arguments may carry, are shown escaped, so that one error is always one line.
void ReportError(const std::string& message);

// Reports a usage error with a pointer to the help of `command` (the program's own when
// empty); returns the usage exit code.
int ReportUsageError(const std::string& message, const std::string& command = "");

}  // namespace quorvel::cli
