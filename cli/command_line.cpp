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

int RunCommandLine(const std::vector<std::string>& args) {
    CLI::App app{
        "Quorvel: makes and decodes FMS status telegrams and short texts, five-tone calls "
        "(ZVEI1, ZVEI2, ZVEI3, DZVEI, CCIR, EEA) with siren double tones, and POCSAG pager "
        "calls; writes the panel's signals as 8-bit 44.1 kHz WAVE files, as the operator panel "
        "does.",
        "quorvel-cli"};
    app.set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION);
    app.require_subcommand(1);
    AddListDevicesOption(app);
    SignalCommands signals(app);
    DecodeCommand decode(app);
    PocsagCommand pocsag(app);
    LinkCommands link(app);

    // Every command tells the version too, whatever else is missing.
    for (CLI::App* command : app.get_subcommands({})) {
        command->set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION);
    }

    std::vector<std::string> given = args;
    std::string execError;
    std::optional<std::vector<std::string>> execProgram = TakeExecArguments(given, execError);
    if (!execError.empty()) return ReportUsageError(execError, "decode");
    if (execProgram) decode.SetExecProgram(std::move(*execProgram));

    const std::vector<std::string> split = SplitShortOptionValues(given);
    const CommandGuide guide(app, split);
    const bool helpOrVersion = std::any_of(split.begin(), split.end(), [](const std::string& arg) {
        return arg == "--help" || arg == "-h" || arg == "--version";
    });
    if (!guide.Mistake().empty() && !helpOrVersion) {
        return ReportUsageError(guide.Mistake(), guide.CommandName());
    }
    // CLI11 parses a reversed argument list.
    std::vector<std::string> reversed(split.rbegin(), split.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        return ReportUsageError(e.what(), guide.CommandName());
    }
    if (signals.Parsed()) return signals.Run();
    if (decode.Parsed()) return decode.Run();
    if (pocsag.Parsed()) return pocsag.Run();
    if (link.Parsed()) return link.Run();
    return kExitSuccess;
}

}  // namespace quorvel::cli
