/*
 * Runs command lines through the shell and collects their exit codes and text. RunCli quotes the
 * program and every argument, sends the output to cli.out and cli.err in the current directory and
 * reads both back, so each run overwrites the files of the one before.
 */
#include "cli_run.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    // A single quote closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int RunShell(const std::string& command) {
    const int status = std::system(command.c_str());
    // A shell ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CliResult RunCli(const std::vector<std::string>& args) {
    std::string command = ShellQuote(QUORVEL_CLI_PATH);
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    CliResult result;
    result.exitCode = RunShell(command + " >cli.out 2>cli.err </dev/null");
    result.out = ReadText("cli.out");
    result.err = ReadText("cli.err");
    return result;
}

int LineCount(const std::string& text) {
    // A last line without a newline is not counted.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
