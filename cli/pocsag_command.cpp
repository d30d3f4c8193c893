#include "cli/pocsag_command.h"

#include <optional>

#include "air/pocsag_air_format.h"
#include "cli/command_line.h"
#include "cli/error_report.h"
#include "cli/option_values.h"
#include "samples/pocsag_baseband.h"
#include "samples/synthesis/signal_finish.h"
#include "samples/synthesis/stressed_pocsag.h"
#include "sound/wave_file_writer.h"
#include "telegram/pocsag_transmission.h"

namespace quorvel::cli {

namespace {

// The lowest output rate keeps more than three samples per bit at 2400 bit/s; the highest
// is the highest common sound card rate.
constexpr std::uint32_t kMinOutputRate = 8000;
constexpr std::uint32_t kMaxOutputRate = 192000;
// The highest RIC, 2097151, has seven digits. Leading zeros count too, so an eight-digit
// "00000001" is refused.
constexpr std::size_t kMaxRicDigits = 7;
constexpr char kTextSeparator = '=';

// "RIC" or "RIC" and a sub-address letter A to D (A when none is given).
// A call to the address `entry` ("1234567C"), its type and text still to be set.
Result<messages::PocsagCall> ParseAddress(const std::string& entry) {
    std::size_t digits = 0;
    while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
    const std::string rest = entry.substr(digits);
    const bool letterOk = rest.empty() || (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'D');
    if (digits == 0 || digits > kMaxRicDigits || !letterOk ||
        std::stoul(entry.substr(0, digits)) > air::kPocsagMaxRic) {
        return Error{QuoteInput(entry) + " is no RIC from 0 to " +
                     std::to_string(air::kPocsagMaxRic) + " with an optional sub-address A to D"};
    }
    messages::PocsagCall call;
    call.ric = static_cast<std::uint32_t>(std::stoul(entry.substr(0, digits)));
    call.function = rest.empty() ? 0 : rest[0] - 'A';
    return call;
}

}  // namespace

PocsagCommand::PocsagCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "pocsag", "Send POCSAG pager calls as NRZ baseband audio for a transmitter's data input.");
    m_command
        ->add_option("RIC", m_address,
                     "The pager's RIC (0 to 2097151) with the sub-address A, B, C or D (default "
                     "A), e.g. 1234567C.")
        ->required();
    m_command->add_option("TEXT", m_text,
                          "The message (default empty). Alphanumeric: printable ASCII and "
                          "ÄÖÜäöüß, which take the places of [\\]{|}~. Numeric: 0-9, space, U, "
                          "-, ) and (.");
    m_command
        ->add_option("--next", m_nextCalls,
                     "A further call in the same transmission, RIC[A-D]=TEXT with a message of "
                     "the type the command sends, or RIC[A-D] alone for a tone-only call; may be "
                     "repeated, the calls go out in the order given.")
        ->type_name("CALL")
        ->allow_extra_args(false);
    m_command->add_option("--rate", m_bitRate, "Bit rate: 512, 1200 or 2400 bit/s.")
        ->required()
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                if (value == "512" || value == "1200" || value == "2400") return {};
                return "takes 512, 1200 or 2400 as written, not " + QuoteInput(value);
            },
            "{512,1200,2400}"));
    m_command
        ->add_option("--sample-rate", m_samplesPerSecond,
                     "Samples per second of the WAVE file (default 44100).")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(kMinOutputRate, kMaxOutputRate));
    CLI::Option* numeric = m_command->add_flag("--numeric", m_numeric,
                                               "Send numeric messages (default alphanumeric).");
    m_command->add_flag("--tone-only", m_toneOnly, "Send the calls without a message.")
        ->excludes(numeric);
    m_command->add_flag("--invert", m_invert,
                        "Send logic 1 as the positive level (default logic 0, \"carrier + 4 "
                        "kHz\").");
    m_soundOutput.AddTo(m_command);
    m_stress.AddTo(m_command);
    m_sweep.AddTo(m_command);
}

bool PocsagCommand::Parsed() const { return m_command->parsed(); }

int PocsagCommand::Run() {
    const messages::PocsagMessageType messageType =
        m_toneOnly  ? messages::PocsagMessageType::kToneOnly
        : m_numeric ? messages::PocsagMessageType::kNumeric
                    : messages::PocsagMessageType::kAlphanumeric;
    const Result<messages::PocsagCall> first = ParseAddress(m_address);
    if (!first) return ReportUsageError(first.error(), "pocsag");
    std::vector<messages::PocsagCall> calls = {*first};
    calls[0].type = messageType;
    calls[0].text = m_text;
    for (const std::string& entry : m_nextCalls) {
        const std::size_t separator = entry.find(kTextSeparator);
        const Result<messages::PocsagCall> next = ParseAddress(entry.substr(0, separator));
        if (!next) return ReportUsageError("--next: " + next.error(), "pocsag");
        messages::PocsagCall& call = calls.emplace_back(*next);
        call.type =
            separator == std::string::npos ? messages::PocsagMessageType::kToneOnly : messageType;
        if (separator != std::string::npos) call.text = entry.substr(separator + 1);
    }

    const Result<std::vector<std::uint32_t>> transmission =
        telegram::BuildPocsagTransmission(calls);
    if (!transmission) return ReportUsageError(transmission.error(), "pocsag");
    const std::vector<std::uint32_t>& codewords = *transmission;
    const samples::PocsagBaseband baseband{m_bitRate, m_samplesPerSecond, m_invert};
    sound::SoundOutput output;
    if (const Result<void> filled = m_soundOutput.Fill(m_command, output); !filled)
        return ReportUsageError(filled.error(), "pocsag");
    const Result<std::vector<std::uint8_t>> samples =
        m_stress.GivenTo(m_command) || m_sweep.GivenTo(m_command)
            ? SynthesizeSamples(codewords, baseband, output.fileName)
            : samples::RenderPocsagBaseband(codewords, baseband);
    if (!samples) return ReportUsageError(samples.error(), "pocsag");

    sound::SoundResult result;
    std::vector<std::uint8_t> written;
    if (sound::WriteWaveFile(output.fileName, samples->data(),
                             static_cast<std::uint32_t>(samples->size()), result.fileError,
                             &written, m_samplesPerSecond,
                             static_cast<std::uint16_t>(m_stress.Settings().sampleBits))) {
        result.playback = sound::PlaySoundFile(output, written);
    }
    return ReportSoundOutcome(output, result);
}

Result<std::vector<std::uint8_t>> PocsagCommand::SynthesizeSamples(
    const std::vector<std::uint32_t>& codewords, const samples::PocsagBaseband& baseband,
    const std::string& fileName) {
    if (m_sweep.GivenTo(m_command)) {
        if (const Result<void> checked = m_sweep.Check(m_command); !checked)
            return Error{checked.error()};
    }
    const std::string swept = m_sweep.GivenTo(m_command) ? m_sweep.Name() : "";
    const Result<void> fit = m_stress.Fit(m_command, swept, m_sweep.Values(),
                                          {true, false, false, samples::synthesis::kPanelFskSteps,
                                           samples::synthesis::sample_headroom::Waveform::kSquare});
    if (!fit) return Error{fit.error()};
    const SweepOption::MakeSignal make = [&](const samples::synthesis::StressSettings& stress) {
        return samples::synthesis::SynthesizePocsagBaseband(codewords, baseband, stress);
    };
    return m_sweep.MakeOnceOrSwept(m_command, m_stress.Settings(), make, fileName,
                                   m_samplesPerSecond);
}

}  // namespace quorvel::cli
