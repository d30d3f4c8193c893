#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a run of the real quorvel-cli gave.
struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the real quorvel-cli in the current directory, as a user at a shell would, with
// standard input empty.
CliResult RunCli(const std::vector<std::string>& args);

// Runs a shell command line in the current directory; its exit code.
int RunShell(const std::string& command);

std::string ShellQuote(const std::string& arg);
std::string ReadText(const std::filesystem::path& path);
int LineCount(const std::string& text);
