#include <iostream>
#include <sstream>

#include "alarm_commands.h"
#include "panel_commands.h"
#include "signal_commands.h"
#include "stressed_signals.h"
#include "wave_file_writer.h"

namespace {

constexpr char kStandardOutput[] = "-";

}  // namespace

bool SignalCommands::Synthesized() const {
    const CLI::App* command = ParsedCommand();
    if (m_stress.GivenTo(command) || m_sweep.GivenTo(command)) return true;
    return command == m_alarmCommand && !m_alarm.PanelCall();
}

bool SignalCommands::SendSynthesized(PanelOwner& owner, std::optional<int> status,
                                     const SoundOutput& output, SoundResult& result, std::string& error) {
    const CLI::App* command = ParsedCommand();
    if (m_sweep.GivenTo(command) && !m_sweep.Check(command, error)) return false;
    const std::string swept = m_sweep.GivenTo(command) ? m_sweep.Name() : "";

    SweepOption::MakeSignal make;
    int plays = 1;
    if (command == m_alarmCommand) {
        ToneDigits digits{};
        if (const std::optional<ToneDigits> whole = AlarmOptions::WholeCallDigits(m_alarmNumber)) {
            digits = *whole;
        } else {
            BuildToneDigits(owner, digits);
        }
        const FiveToneCallPlan plan = m_alarm.Plan(digits);
        if (!m_stress.Fit(command, swept, false, plan.siren != nullptr, error)) return false;
        make = [plan](const StressSettings& stress, std::string&) {
            return std::optional<std::vector<std::uint8_t>>(SynthesizeFiveToneCall(plan, stress));
        };
        plays = m_standard ? 2 : 1;
    } else {
        if (!m_stress.Fit(command, swept, true, true, error)) return false;
        const TelegramPlan plan = status ? BuildStatusKeyTelegrams(owner, *status) : BuildShortTextChain(owner);
        const TelegramBuffer telegrams = owner.m_telegrams;
        make = [plan, telegrams](const StressSettings& stress, std::string& reason) {
            std::optional<std::vector<std::uint8_t>> samples =
                SynthesizeTelegrams(telegrams, plan.frameCount, plan.locationFollowUp, stress);
            if (!samples) {
                reason = "--flip-bits " + std::to_string(stress.flippedBits) + " is more than the frames' " +
                         std::to_string(SoundingFrameBits(telegrams, plan.frameCount, plan.locationFollowUp)) +
                         " bits";
            }
            return samples;
        };
    }

    std::ostringstream table;
    const std::optional<std::vector<std::uint8_t>> samples =
        swept.empty() ? make(m_stress.Settings(), error) : m_sweep.Run(m_stress.Settings(), make, table, error);
    if (!samples) return false;
    // With the WAVE bytes on standard output, the table of a sweep goes to standard error.
    (output.fileName == kStandardOutput ? std::cerr : std::cout) << table.str() << std::flush;
    std::vector<std::uint8_t> file;
    if (WriteWaveFile(output.fileName, samples->data(), static_cast<std::uint32_t>(samples->size()),
                      result.fileError, &file)) {
        PlaySoundFileTimes(output, file, plays, result);
    }
    return true;
}
