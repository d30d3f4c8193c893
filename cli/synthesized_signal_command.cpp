#include "air/sample_format.h"
#include "cli/signal_commands.h"
#include "panel/alarm_commands.h"
#include "panel/panel_commands.h"
#include "samples/synthesis/signal_finish.h"
#include "samples/synthesis/stressed_signals.h"
#include "sound/wave_file_writer.h"

namespace quorvel::cli {

bool SignalCommands::Synthesized() const {
    const CLI::App* command = ParsedCommand();
    if (m_stress.GivenTo(command) || m_sweep.GivenTo(command)) return true;
    return command == m_alarmCommand && !m_alarm.PanelCall();
}

bool SignalCommands::SendSynthesized(panel::PanelOwner& owner, std::optional<int> status,
                                     const sound::SoundOutput& output, sound::SoundResult& result,
                                     std::string& error) {
    const CLI::App* command = ParsedCommand();
    if (m_sweep.GivenTo(command) && !m_sweep.Check(command, error)) return false;
    const std::string swept = m_sweep.GivenTo(command) ? m_sweep.Name() : "";

    SweepOption::MakeSignal make;
    int plays = 1;
    if (command == m_alarmCommand) {
        air::ToneDigits digits{};
        if (const std::optional<air::ToneDigits> whole =
                AlarmOptions::WholeCallDigits(m_alarmNumber)) {
            digits = *whole;
        } else {
            panel::BuildToneDigits(owner, digits);
        }
        const samples::synthesis::FiveToneCallPlan plan = m_alarm.Plan(digits);
        if (!m_stress.Fit(command, swept, m_sweep.Values(),
                          {false, false, plan.siren != nullptr, samples::synthesis::kPanelToneSteps,
                           plan.siren ? samples::synthesis::sample_headroom::Waveform::kSirenCall
                                      : samples::synthesis::sample_headroom::Waveform::kSine},
                          error))
            return false;
        make = [plan](const samples::synthesis::StressSettings& stress, std::string&) {
            return std::optional<std::vector<std::uint8_t>>(
                samples::synthesis::SynthesizeFiveToneCall(plan, stress));
        };
        plays = m_standard ? 2 : 1;
    } else {
        if (!m_stress.Fit(command, swept, m_sweep.Values(),
                          {true, true, true, samples::synthesis::kPanelFskSteps,
                           samples::synthesis::sample_headroom::Waveform::kSine},
                          error))
            return false;
        const panel::TelegramPlan plan = BuildFmsTelegrams(owner, status);
        const air::TelegramBuffer telegrams = owner.m_telegrams;
        make = [plan, telegrams](const samples::synthesis::StressSettings& stress,
                                 std::string& reason) {
            std::optional<std::vector<std::uint8_t>> samples =
                samples::synthesis::SynthesizeTelegrams(telegrams, plan.frameCount,
                                                        plan.locationFollowUp, stress);
            if (!samples) {
                reason = "--flip-bits " + std::to_string(stress.flippedBits) +
                         " is more than the frames' " +
                         std::to_string(samples::synthesis::SoundingFrameBits(
                             telegrams, plan.frameCount, plan.locationFollowUp)) +
                         " bits";
            }
            return samples;
        };
    }

    const std::optional<std::vector<std::uint8_t>> samples = m_sweep.MakeOnceOrSwept(
        command, m_stress.Settings(), make, output.fileName, air::kSamplesPerSecond, error);
    if (!samples) return false;
    std::vector<std::uint8_t> file;
    if (sound::WriteWaveFile(output.fileName, samples->data(),
                             static_cast<std::uint32_t>(samples->size()), result.fileError, &file,
                             air::kSamplesPerSecond,
                             static_cast<std::uint16_t>(m_stress.Settings().sampleBits))) {
        sound::PlaySoundFileTimes(output, file, plays, result);
    }
    return true;
}

}  // namespace quorvel::cli
