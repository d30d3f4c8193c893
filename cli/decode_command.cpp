#include "decode_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "command_line.h"
#include "decoder_audio.h"
#include "error_report.h"
#include "message_report.h"
#include "option_values.h"
#include "signal_decoder.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char kStandardInput[] = "-";

// One printed message, so that FMS and ZVEI come out in order of time.
struct OutputLine {
    double seconds;
    std::string text;
    bool valid;
};

}  // namespace

DecodeCommand::DecodeCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "decode", "Decode FMS telegrams, short texts and ZVEI-1 calls from recorded audio.");
    m_command->add_option("FILE", m_inputFile,
                          "A PCM WAVE file (8 or 16 bit, mono or stereo, 8000 to 48000 Hz), or - "
                          "for standard input (the default).");
    CLI::Option* raw = m_command->add_flag(
        "--raw", m_raw, "Read raw signed 16-bit little-endian mono samples instead of WAVE.");
    m_command
        ->add_option("--rate", m_rate, "Samples per second of the raw input (default 22050).")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(kMinDecodeRate, kMaxDecodeRate))
        ->needs(raw);
    m_command->add_flag("--json", m_json, "Print one JSON object per line.");
}

bool DecodeCommand::Parsed() const { return m_command->parsed(); }

bool DecodeCommand::ReadInput(std::vector<std::uint8_t>& bytes, std::string& error) const {
    // A read error (a directory given as the file, a failing disk) surfaces from the stream
    // buffer as an exception in some standard libraries; it is reported like any other.
    try {
        if (m_inputFile == kStandardInput) {
#ifdef _WIN32
            _setmode(_fileno(stdin), _O_BINARY);
#endif
            bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
            return true;
        }
        std::error_code ignored;
        if (std::filesystem::is_directory(m_inputFile, ignored)) {
            error = "is a directory";
            return false;
        }
        errno = 0;
        std::ifstream file(m_inputFile, std::ios::binary);
        if (!file) {
            error = std::string("cannot open the file: ") +
                    (errno != 0 ? std::strerror(errno) : "reason unknown");
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file.bad()) return true;
    } catch (const std::ios_base::failure&) {
    }
    error = std::string("cannot read the file: ") + (errno != 0 ? std::strerror(errno) : "reason unknown");
    return false;
}

int DecodeCommand::Run() {
    std::vector<std::uint8_t> bytes;
    std::string error;
    DecoderAudio audio;
    const bool loaded =
        ReadInput(bytes, error) &&
        (m_raw ? LoadRawAudio(bytes, m_rate, audio, error)
               : LoadWaveAudio(bytes, audio, error));
    if (!loaded) {
        const std::string name = m_inputFile == kStandardInput ? "standard input" : m_inputFile;
        ReportError(name + ": " + error);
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
    if (!anyValid && !m_json) ReportError("nothing valid decoded");
    return anyValid ? kExitSuccess : kExitFailure;
}
