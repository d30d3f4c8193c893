#include "decode_command.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "command_line.h"
#include "decoder_audio.h"
#include "error_report.h"
#include "message_report.h"
#include "signal_decoder.h"
#include "source_stop.h"

namespace {

// Samples taken from the input at a time.
constexpr std::size_t kReadSamples = 4096;

// One printed message, so that FMS and ZVEI come out in order of time.
struct OutputLine {
    double seconds;
    std::string text;
    bool valid;
};

}  // namespace

DecodeCommand::DecodeCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "decode", "Decode FMS telegrams, short texts and ZVEI-1 calls from recorded audio or a "
                  "sound device.");
    CLI::Option* file = m_command->add_option(
        "FILE", m_input.file,
        "A WAVE file (8, 16, 24 or 32 bit PCM or 32-bit float, the first channel, 8000 to "
        "48000 Hz), or - for standard input (the default).");
    CLI::Option* raw = m_command->add_flag(
        "--raw", m_input.raw, "Read raw signed 16-bit little-endian mono samples instead of WAVE.");
    m_command
        ->add_option("--rate", m_input.rawRate, "Samples per second of the raw input (default 22050).")
        ->check(CLI::Range(kMinDecodeRate, kMaxDecodeRate))
        ->needs(raw);
    m_deviceOption = m_command
                         ->add_option("--device", m_deviceName,
                                      "Record from a sound device (ALSA capture on Linux, "
                                      "\"default\" when no NAME is given; the wave-in device on "
                                      "Windows) until Ctrl+C or SIGTERM.")
                         ->expected(0, 1)
                         ->type_name("[NAME]")
                         ->excludes(file)
                         ->excludes(raw);
    m_command->add_flag("--json", m_json, "Print one JSON object per line.");
}

bool DecodeCommand::Parsed() const { return m_command->parsed(); }

// Reads the samples in chunks until the input ends or a stop (Ctrl+C, SIGTERM) ends it.
bool DecodeCommand::ReadInput(DecoderAudio& audio, std::string& error) const {
    StopSourcesOnInterrupt();
    std::unique_ptr<SampleSource> source = OpenDecodeInput(m_input, error);
    if (!source) return false;
    if (source->SamplesPerSecond() < kMinDecodeRate || source->SamplesPerSecond() > kMaxDecodeRate) {
        error = "unsupported sample rate " + std::to_string(source->SamplesPerSecond()) +
                " Hz (8000 to 48000)";
        return false;
    }
    audio.samplesPerSecond = source->SamplesPerSecond();
    std::vector<float> chunk(kReadSamples);
    while (const std::size_t got = source->Read(chunk)) {
        audio.samples.insert(audio.samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
    error = source->Error();
    return error.empty();
}

int DecodeCommand::Run() {
    if (m_deviceOption->count() > 0) m_input.device = m_deviceName;
    std::string error;
    DecoderAudio audio;
    if (!ReadInput(audio, error)) {
        ReportError(DecodeInputName(m_input) + ": " + error);
        return kExitFailure;
    }

    const DecodedSignals signals = DecodeSignals(audio);
    std::vector<OutputLine> lines;
    for (const FmsMessage& message : signals.fmsMessages) {
        lines.push_back({message.startSeconds,
                         m_json ? FmsMessageJson(message) : DescribeFmsMessage(message),
                         message.Valid()});
    }
    for (const ZveiCall& call : signals.zveiCalls) {
        lines.push_back({call.startSeconds, m_json ? ZveiCallJson(call) : DescribeZveiCall(call),
                         call.Valid()});
    }
    std::stable_sort(lines.begin(), lines.end(), [](const OutputLine& a, const OutputLine& b) {
        return a.seconds < b.seconds;
    });
    bool anyValid = false;
    for (const OutputLine& line : lines) {
        std::cout << line.text << "\n";
        anyValid = anyValid || line.valid;
    }
    std::cout.flush();
    // A device listened until it was stopped; hearing nothing there is no failure.
    if (m_input.device) return kExitSuccess;
    if (!anyValid && !m_json) ReportError("nothing valid decoded");
    return anyValid ? kExitSuccess : kExitFailure;
}
