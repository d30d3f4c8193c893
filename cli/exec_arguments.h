#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

// decode's --exec PROGRAM [ARG...] -- taken out of the command line before it is parsed, so
// that the program's own arguments may look like options: `args` keeps --exec=PROGRAM in
// their place, and the program with its arguments is returned. Nothing when there is no
// --exec; `error` says why when the closing -- or the program is missing.
std::optional<std::vector<std::string>> TakeExecArguments(std::vector<std::string>& args,
                                                          std::string& error);

}  // namespace quorvel::cli
