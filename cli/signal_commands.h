#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/alarm_options.h"
#include "cli/link_commands.h"
#include "cli/sound_output_options.h"
#include "cli/stress_options.h"
#include "cli/sweep_option.h"
#include "panel/panel_commands.h"
#include "panel/panel_owner.h"
#include "panel/panel_values.h"

namespace quorvel::cli {

// The commands status, text and alarm: the panel's keys, with the panel's fields as options.
class SignalCommands {
public:
    // Sets up the command named `only`, or all of them when it is empty.
    explicit SignalCommands(CLI::App& app, const std::string& only = {});

    // True when one of these commands was given on the command line.
    bool Parsed() const;

    // Checks the entries as the panel's fields would hold them, makes the signal, writes it
    // and plays it as the options say; returns the exit code.
    int Run();

private:
    void AddStatusCommand(CLI::App& app);
    void AddTextCommand(CLI::App& app);
    void AddAlarmCommand(CLI::App& app);
    // True when `command` is set up and was given.
    static bool Given(const CLI::App* command);
    // The vehicle number as one entry: the panel's two fields of two characters each.
    static std::string DefaultVehicle();
    // The address fields of the FMS commands; `statusFlags` adds the direction and the flags
    // TKI1 and TKI2, which a short text always sets.
    void AddAddressOptions(CLI::App* command, bool statusFlags);
    // -o, --play, the receiver-test options and --sweep.
    void AddOutputOptions(CLI::App* command);
    // Builds the FMS telegrams of `status` (or of the short text) with the address given.
    panel::TelegramPlan BuildFmsTelegrams(panel::PanelOwner& owner,
                                          std::optional<int> status) const;
    // status --await-ack: sends the status as a vehicle does, repeating it until it is
    // acknowledged; returns the exit code.
    int SendAwaitingAck(panel::PanelOwner& owner, int status);
    CLI::App* ParsedCommand() const;
    Result<void> FillPanelValues(panel::PanelValues& values) const;
    // True when the signal is to be made by the parametric synthesis rather than the panel's
    // exact path: a receiver-test option, a sweep, or an alarm the panel cannot send.
    bool Synthesized() const;
    // Makes the signal that way, writes it and plays it; what became of it, or why the
    // options do not fit the signal.
    // Defined in synthesized_signal_command.cpp.
    Result<sound::SoundResult> SendSynthesized(panel::PanelOwner& owner, std::optional<int> status,
                                               const sound::SoundOutput& output);

    CLI::App* m_statusCommand = nullptr;
    CLI::App* m_textCommand = nullptr;
    CLI::App* m_alarmCommand = nullptr;

    std::string m_statusKey;
    std::string m_text;
    std::string m_alarmNumber;
    bool m_standard = false;

    // The panel's start-up entries.
    std::string m_bos = panel::PanelValues{}.m_strBos;
    std::string m_country = panel::PanelValues{}.m_strLand;
    std::string m_location = panel::PanelValues{}.m_strOrt;
    std::string m_vehicle = DefaultVehicle();
    bool m_toVehicle = false;
    bool m_noBk = false;
    bool m_noTki1 = false;
    bool m_noTki2 = false;
    std::string m_followUpCode;
    bool m_awaitAck = false;
    std::string m_captureDevice = "default";
    RetrySettings m_retry;

    SoundOutputOptions m_soundOutput;
    StressOptions m_stress;
    SweepOption m_sweep;
    AlarmOptions m_alarm;
};

}  // namespace quorvel::cli
