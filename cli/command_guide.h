#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace quorvel::cli {

// What CLI11 cannot tell a user well, read from the arguments before they are parsed: which
// command they are for (so that a hint names its own help), a command word that names no
// command (with the nearest one), an option that only other commands take, a flag given a
// value, and an option whose value is missing. `args` are the arguments as given, without the
// program name.
class CommandGuide {
public:
    CommandGuide(const CLI::App& app, const std::vector<std::string>& args);

    // The command the arguments are for, empty when none is named.
    const std::string& CommandName() const { return m_command; }

    // The first mistake found, empty when there is none.
    const std::string& Mistake() const { return m_mistake; }

private:
    void CheckOptions(const CLI::App& app, const CLI::App& command,
                      const std::vector<std::string>& args, std::size_t first);

    std::string m_command;
    std::string m_mistake;
};

// The name of the command nearest to `word` among `app`'s commands (the fewest letters
// changed, inserted or removed), empty when none is near enough to be meant.
std::string NearestCommand(const CLI::App& app, const std::string& word);

}  // namespace quorvel::cli
