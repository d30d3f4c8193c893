#include "tests/cli/cli_runner.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/file_contents.h"

namespace quorvel {

namespace {

std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (const char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CliResult RunCommand(const std::string& command) {
    const int status = std::system((command + " >cli.out 2>cli.err </dev/null").c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText("cli.out");
    result.err = ReadText("cli.err");
    return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args) {
    std::string command = ShellQuote(QUORVEL_CLI_PATH);
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    return RunCommand(command);
}

CliResult RunShell(const std::string& script) {
    // The single quotes keep the outer shell from expanding the script, so $CLI is resolved by the
    // bash that receives it. The redirections follow the quoted script and therefore cover all its
    // commands.
    return RunCommand("CLI=" + ShellQuote(QUORVEL_CLI_PATH) + " bash -c " + ShellQuote(script));
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace quorvel
