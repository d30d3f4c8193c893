#pragma once

#include <string>
#include <vector>

namespace quorvel::cli {

// Exit codes of quorvel-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a file that cannot be written, a failed playback
inline constexpr int kExitUsage = 2;

// Runs quorvel-cli with `args` (UTF-8, without the program name) and returns its exit code.
// Help and results go to standard output, errors to standard error as one line each.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace quorvel::cli
