#pragma once

#include <string>
#include <vector>

namespace quorvel {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the real quorvel-cli in the current directory, as a user at a shell would; its
// standard output and error land in cli.out and cli.err.
CliResult RunCli(const std::vector<std::string>& args);

// Runs a shell script in the current directory; $CLI names quorvel-cli.
CliResult RunShell(const std::string& script);

int LineCount(const std::string& text);

}  // namespace quorvel
