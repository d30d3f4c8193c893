#include "cli/command_guide.h"

#include <algorithm>
#include <cctype>

#include "cli/option_values.h"

namespace quorvel::cli {

namespace {

// A word this many edits from a command name or fewer is taken for a slip of the fingers.
constexpr std::size_t kMaxSuggestedEdits = 2;

std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An argument that stands for a value, not an option: "-" (standard output or input) and
// negative numbers ("--offset -0.3").
bool LooksLikeValue(const std::string& arg) {
    return arg.empty() || arg[0] != '-' || arg == "-" ||
           (arg.size() > 1 && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.'));
}

bool IsFlag(const CLI::Option& option) { return option.get_expected_max() == 0; }

}  // namespace

std::string NearestCommand(const CLI::App& app, const std::string& word) {
    std::string nearest;
    std::size_t fewest = kMaxSuggestedEdits + 1;
    for (const CLI::App* command : app.get_subcommands({})) {
        const std::string& name = command->get_name();
        const bool prefix = word.size() >= 2 && name.compare(0, word.size(), word) == 0;
        const std::size_t edits = prefix ? 1 : EditDistance(word, name);
        if (edits < fewest) {
            fewest = edits;
            nearest = name;
        }
    }
    return nearest;
}

CommandGuide::CommandGuide(const CLI::App& app, const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return;
        if (!LooksLikeValue(arg) || arg == "-") continue;
        const CLI::App* command = nullptr;
        for (const CLI::App* candidate : app.get_subcommands({})) {
            if (candidate->get_name() == arg) command = candidate;
        }
        if (!command) {
            const std::string nearest = NearestCommand(app, arg);
            m_mistake = "unknown command " + QuoteInput(arg) +
                        (nearest.empty() ? "" : "; did you mean " + nearest + "?");
            return;
        }
        m_command = arg;
        CheckOptions(app, *command, args, i + 1);
        return;
    }
}

void CommandGuide::CheckOptions(const CLI::App& app, const CLI::App& command,
                                const std::vector<std::string>& args, std::size_t first) {
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") return;
        if (LooksLikeValue(arg)) continue;
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const CLI::Option* option = command.get_option_no_throw(name);
        if (!option) {
            // An option of other commands only: it would change nothing here.
            std::string others;
            for (const CLI::App* other : app.get_subcommands({})) {
                if (other != &command && other->get_option_no_throw(name)) {
                    others += (others.empty() ? "" : ", ") + other->get_name();
                }
            }
            if (!others.empty()) {
                m_mistake = name + " does nothing for " + command.get_name() +
                            " (it is an option of " + others + ")";
                return;
            }
            continue;  // CLI11 names what nobody knows
        }
        if (IsFlag(*option)) {
            if (equals != std::string::npos) {
                m_mistake = name + " is a flag and takes no value, not " +
                            QuoteInput(arg.substr(equals + 1));
                return;
            }
            continue;
        }
        const bool valueFollows =
            equals != std::string::npos || (i + 1 < args.size() && LooksLikeValue(args[i + 1]));
        if (!valueFollows && option->get_expected_min() > 0) {
            m_mistake = name + " needs a value";
            return;
        }
        if (equals == std::string::npos && valueFollows) ++i;
    }
}

}  // namespace quorvel::cli
