#include "cli/exec_process.h"

namespace quorvel::cli {

namespace {

std::string QuotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them: then each is doubled, and
        // the quote escaped.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, every backslash is doubled so that none escapes it.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& argv) {
    // The program's name ends at the next quote, backslashes and all.
    std::string line = "\"" + argv.front() + "\"";
    for (std::size_t i = 1; i < argv.size(); ++i) line += " " + QuotedArgument(argv[i]);
    return line;
}

}  // namespace quorvel::cli
