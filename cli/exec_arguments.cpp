/*
 * Cuts the first --exec group out of the arguments, looking for the closing -- only from the word
 * after it.
 */
#include "cli/exec_arguments.h"

#include <algorithm>

namespace quorvel::cli {

std::optional<std::vector<std::string>> TakeExecArguments(std::vector<std::string>& args,
                                                          std::string& error) {
    const auto exec = std::find(args.begin(), args.end(), "--exec");
    if (exec == args.end()) return std::nullopt;
    const auto end = std::find(exec + 1, args.end(), "--");
    if (end == args.end()) {
        error = "--exec PROGRAM [ARG...] must end with --";
        return std::nullopt;
    }
    if (end == exec + 1) {
        error = "--exec needs a PROGRAM before its closing --";
        return std::nullopt;
    }
    // Copied before args changes: decode --exec play -v -- x leaves decode --exec=play x and
    // returns play and -v.
    std::vector<std::string> program(exec + 1, end);
    *exec = "--exec=" + program.front();
    args.erase(exec + 1, end + 1);
    return program;
}

}  // namespace quorvel::cli
