#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/command_guide.h"
#include "cli/decode_command.h"
#include "cli/device_list.h"
#include "cli/error_report.h"
#include "cli/exec_arguments.h"
#include "cli/link_commands.h"
#include "cli/option_values.h"
#include "cli/pocsag_command.h"
#include "cli/signal_commands.h"

namespace quorvel::cli {

namespace {

// The groups of commands, each set up by one class. Setting up the options of every command
// costs more than most commands' own work, so a run sets up only the command it names; help,
// mistakes and anything unknown are handled with all of them.
enum class CommandGroup { kAll, kSignals, kDecode, kPocsag, kLink };

// The command the arguments name: the first word that is not an option (the program's own
// options take no value); empty when help is asked for, which lists every command.
std::string CommandWord(const std::vector<std::string>& args) {
    const auto help = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
    if (std::any_of(args.begin(), args.end(), help)) return {};
    const auto word = std::find_if(args.begin(), args.end(),
                                   [](const std::string& arg) { return arg.rfind('-', 0) != 0; });
    return word == args.end() ? std::string() : *word;
}

CommandGroup GroupOf(const std::string& word) {
    if (word == "status" || word == "text" || word == "alarm") return CommandGroup::kSignals;
    if (word == "decode") return CommandGroup::kDecode;
    if (word == "pocsag") return CommandGroup::kPocsag;
    if (word == "station" || word == "vehicle") return CommandGroup::kLink;
    return CommandGroup::kAll;
}

// Runs the arguments with only the command `word` set up (and the others of its group
// where the group sets up all at once), or every command when `word` is empty. Set up
// narrowly, a mistake is std::nullopt: the caller runs the arguments again with every
// command, whose message can name another command's option or the nearest command.
std::optional<int> RunCommands(const std::vector<std::string>& args, const std::string& word) {
    const CommandGroup group = GroupOf(word);
    CLI::App app{
        "Quorvel: makes and decodes FMS status telegrams and short texts, five-tone calls "
        "(ZVEI1, ZVEI2, ZVEI3, DZVEI, CCIR, EEA) with siren double tones, and POCSAG pager "
        "calls; writes the panel's signals as 8-bit 44.1 kHz WAVE files, as the operator panel "
        "does.",
        "quorvel-cli"};
    app.set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION);
    app.require_subcommand(1);
    AddListDevicesOption(app);
    const auto wanted = [group](CommandGroup own) {
        return group == CommandGroup::kAll || group == own;
    };
    std::optional<SignalCommands> signals;
    std::optional<DecodeCommand> decode;
    std::optional<PocsagCommand> pocsag;
    std::optional<LinkCommands> link;
    if (wanted(CommandGroup::kSignals))
        signals.emplace(app, group == CommandGroup::kAll ? "" : word);
    if (wanted(CommandGroup::kDecode)) decode.emplace(app);
    if (wanted(CommandGroup::kPocsag)) pocsag.emplace(app);
    if (wanted(CommandGroup::kLink)) link.emplace(app);
    const bool narrowed = group != CommandGroup::kAll;

    // Every command tells the version too, whatever else is missing.
    for (CLI::App* command : app.get_subcommands({})) {
        command->set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION);
    }

    std::vector<std::string> given = args;
    std::string execError;
    std::optional<std::vector<std::string>> execProgram = TakeExecArguments(given, execError);
    if (!execError.empty()) return ReportUsageError(execError, "decode");
    if (execProgram && decode) decode->SetExecProgram(std::move(*execProgram));

    const std::vector<std::string> split = SplitShortOptionValues(given);
    const CommandGuide guide(app, split);
    const bool helpOrVersion = std::any_of(split.begin(), split.end(), [](const std::string& arg) {
        return arg == "--help" || arg == "-h" || arg == "--version";
    });
    if (!guide.Mistake().empty() && !helpOrVersion) {
        if (narrowed) return std::nullopt;
        return ReportUsageError(guide.Mistake(), guide.CommandName());
    }
    // CLI11 parses a reversed argument list.
    std::vector<std::string> reversed(split.rbegin(), split.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        if (narrowed) return std::nullopt;
        return ReportUsageError(e.what(), guide.CommandName());
    }
    if (signals && signals->Parsed()) return signals->Run();
    if (decode && decode->Parsed()) return decode->Run();
    if (pocsag && pocsag->Parsed()) return pocsag->Run();
    if (link && link->Parsed()) return link->Run();
    return kExitSuccess;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args) {
    if (const std::optional<int> result = RunCommands(args, CommandWord(args))) return *result;
    return *RunCommands(args, {});
}

}  // namespace quorvel::cli
