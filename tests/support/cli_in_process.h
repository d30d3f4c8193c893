#pragma once

#include <string>
#include <vector>

namespace quorvel {

// What quorvel-cli did when run inside the test process.
struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs quorvel-cli with `args` in this process, standard input reading `input`, and
// collects what it prints.
CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace quorvel
