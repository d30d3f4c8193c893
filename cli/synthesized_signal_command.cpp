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

Result<sound::SoundResult> SignalCommands::SendSynthesized(panel::PanelOwner& owner,
                                                           std::optional<int> status,
                                                           const sound::SoundOutput& output) {
    const CLI::App* command = ParsedCommand();
    if (m_sweep.GivenTo(command)) {
        if (const Result<void> checked = m_sweep.Check(command); !checked)
            return Error{checked.error()};
    }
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
        const Result<void> fit =
            m_stress.Fit(command, swept, m_sweep.Values(),
                         {false, false, plan.siren != nullptr, samples::synthesis::kPanelToneSteps,
                          plan.siren ? samples::synthesis::sample_headroom::Waveform::kSirenCall
                                     : samples::synthesis::sample_headroom::Waveform::kSine});
        if (!fit) return Error{fit.error()};
        make = [plan](const samples::synthesis::StressSettings& stress) {
            return Result<std::vector<std::uint8_t>>(
                samples::synthesis::SynthesizeFiveToneCall(plan, stress));
        };
        plays = m_standard ? 2 : 1;
    } else {
        const Result<void> fit =
            m_stress.Fit(command, swept, m_sweep.Values(),
                         {true, true, true, samples::synthesis::kPanelFskSteps,
                          samples::synthesis::sample_headroom::Waveform::kSine});
        if (!fit) return Error{fit.error()};
        const panel::TelegramPlan plan = BuildFmsTelegrams(owner, status);
        const air::TelegramBuffer telegrams = owner.m_telegrams;
        make = [plan, telegrams](const samples::synthesis::StressSettings& stress) {
            return samples::synthesis::SynthesizeTelegrams(telegrams, plan.frameCount,
                                                           plan.locationFollowUp, stress);
        };
    }

    const Result<std::vector<std::uint8_t>> samples = m_sweep.MakeOnceOrSwept(
        command, m_stress.Settings(), make, output.fileName, air::kSamplesPerSecond);
    if (!samples) return Error{samples.error()};
    sound::SoundResult result;
    std::vector<std::uint8_t> file;
    if (sound::WriteWaveFile(output.fileName, samples->data(),
                             static_cast<std::uint32_t>(samples->size()), result.fileError, &file,
                             air::kSamplesPerSecond,
                             static_cast<std::uint16_t>(m_stress.Settings().sampleBits))) {
        sound::PlaySoundFileTimes(output, file, plays, result);
    }
    return result;
}

}  // namespace quorvel::cli
