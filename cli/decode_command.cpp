#include "cli/decode_command.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <span>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_report.h"
#include "cli/five_tone_standard_option.h"
#include "cli/option_values.h"
#include "cli/signal_family_option.h"
#include "cli/terminal.h"
#include "receive/stages/decoder_audio.h"
#include "receive/streaming_decoder.h"
#include "report/decode_format.h"
#include "report/message_printer.h"
#include "sound/replacing_file.h"
#include "sound/source_stop.h"

namespace {

// Samples taken from the input at a time (a source hands over less when no more is there
// yet): at most 0.19 s at 22050 Hz.
constexpr std::size_t kReadSamples = 4096;

// The local date and time, as a report gives it.
std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return text;
}

// Adds --format NAME and its short form --json to `command`.
void AddDecodeFormatOptions(CLI::App& command, DecodeFormat& format) {
    static const std::map<std::string, DecodeFormat> kNames = {
        {"text", DecodeFormat::kText},
        {"json", DecodeFormat::kJson},
        {"multimon", DecodeFormat::kMultimon}};
    CLI::Option* named =
        command
            .add_option_function<std::string>(
                "--format", [&format](const std::string& name) { format = kNames.at(name); },
                "text (the default): one line for people per message; json: one JSON object "
                "per line; multimon: the FMS, five-tone and POCSAG lines of multimon-ng 1.2.0, and "
                "lines "
                "of Quorvel's own, beginning \"Quorvel: \", for what those cannot carry.")
            ->transform(CLI::IsMember({"text", "json", "multimon"}, CLI::ignore_case))
            ->type_name("FORMAT");
    command
        .add_flag_callback(
            "--json", [&format] { format = DecodeFormat::kJson; }, "Short for --format json.")
        ->excludes(named);
}

// A message is ready at most this long after its transmission ended (150 ms measured, with
// room to spare); a handshake's window is judged only once every acknowledgement that began
// in it has had the time to come out of the decoder.
constexpr double kMessageLatencySeconds = 0.5;

// Messages that cannot be written are lost: a reader that went away (a closed pipe) ends the
// decoder as the pipe's signal would, quietly and with its status, even when the signal was
// ignored for us; any other failure (a full disk) is one line and exit 1.
int MessagesNotWritten(int error) {
#ifndef _WIN32
    if (error == EPIPE) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
#endif
    ReportError(std::string("cannot write the messages to standard output: ") +
                std::strerror(error));
    return kExitFailure;
}

}  // namespace

DecodeCommand::DecodeCommand(CLI::App& app) {
    m_command = app.add_subcommand(
        "decode",
        "Decode FMS telegrams and short texts, five-tone calls of every standard, "
        "siren double tones and POCSAG pager calls from recorded audio or a sound device.");
    CLI::Option* file = m_command->add_option(
        "FILE", m_input.file,
        "A WAVE file (8, 16, 24 or 32 bit PCM or 32-bit float, the first channel, 8000 to "
        "192000 Hz), or - for standard input (the default).");
    CLI::Option* raw = m_command->add_flag(
        "--raw", m_input.raw, "Read raw signed 16-bit little-endian mono samples instead of WAVE.");
    m_command
        ->add_option("--rate", m_input.rawRate,
                     "Samples per second of the raw input (default 22050).")
        ->check(PlainWholeNumber())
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
    AddDecodeFormatOptions(*m_command, m_format);
    m_command->add_flag(
        "--measure", m_measure,
        "Add measurements to each message: for FMS the bit rate, both tones, twist, level, "
        "SNR and the bit-sync ones heard; for five-tone calls each tone's frequency and "
        "length and the call's timing, checked against its limits; for siren double tones "
        "each tone's frequency and level, the twist and the duration.");
    CLI::Option* report =
        m_command
            ->add_option("--report", m_reportFile,
                         "Write a test report of what was heard to FILE: one HTML page with "
                         "every message's measurements (as --measure gives them), their pass or "
                         "fail and their plots, to be opened in a browser and printed on A4. "
                         "Implies --measure.")
            ->type_name("FILE");
    m_command->add_option("--unit", m_unit, "The unit under test, as the report names it.")
        ->needs(report);
    m_command->add_option("--tester", m_tester, "Who tested the unit, as the report names it.")
        ->needs(report);
    AddFiveToneStandardOption(m_command, m_standard,
                              "Listen for five-tone calls of this standard only, instead of all.");
    AddSignalFamilyOption(m_command, m_families);
    m_command
        ->add_option("--pocsag-type", m_pocsagType,
                     "Read POCSAG messages as the pager is programmed: alpha or numeric; auto "
                     "(the default) reads a message as text whenever its bits read as printable "
                     "7-bit text, however the sender ended it, and as digits otherwise.")
        ->check(CLI::IsMember({"auto", "alpha", "numeric"}))
        ->type_name("TYPE");
    m_command
        ->add_option("--ack-window", m_ackWindowSeconds,
                     "Pair each FMS telegram with its acknowledgement (the same telegram with "
                     "the direction flipped) beginning at most SECONDS after it ended; one "
                     "with none by then is reported not acknowledged (default 2).")
        ->check(CLI::Range(0.01, 60.0))
        ->type_name("SECONDS");
}

bool DecodeCommand::Parsed() const { return m_command->parsed(); }

int DecodeCommand::Run() {
    if (m_deviceOption->count() > 0) m_input.device = m_deviceName;
    if (!m_input.device && m_input.file == "-" && IsTerminal(0)) {
        ReportError(
            "reading audio from standard input; end it with Ctrl+D (Ctrl+Z and Enter on "
            "Windows), or give a FILE or --device");
    }
    StopSourcesOnInterrupt();
    std::string error;
    const std::unique_ptr<SampleSource> source = OpenDecodeInput(m_input, error);
    if (source && (source->SamplesPerSecond() < kMinDecodeRate ||
                   source->SamplesPerSecond() > kMaxDecodeRate)) {
        error = "unsupported sample rate " + std::to_string(source->SamplesPerSecond()) +
                " Hz (8000 to 192000)";
    }
    if (!error.empty()) {
        ReportError(DecodeInputName(m_input) + ": " + error);
        return kExitFailure;
    }

    // Each message is printed and flushed as soon as it is complete, so that a pipeline can
    // act on it while the input goes on.
    const bool reporting = !m_reportFile.empty();
    if (reporting) m_measure = true;
    StreamingDecoder decoder(source->SamplesPerSecond(),
                             m_standard.empty() ? nullptr : &FiveToneStandardNamed(m_standard),
                             m_measure, SignalFamiliesNamed(m_families), reporting,
                             m_pocsagType == "alpha"     ? PocsagTypeChoice::kAlphanumeric
                             : m_pocsagType == "numeric" ? PocsagTypeChoice::kNumeric
                                                         : PocsagTypeChoice::kAuto);
    MessagePrinter printer(std::cout, m_format, m_measure, m_ackWindowSeconds);
    HtmlReport report({LocalTimeNow(), DecodeInputName(m_input), source->SamplesPerSecond(), m_unit,
                       m_tester, QUORVEL_VERSION});
    if (reporting) printer.ReportTo(&report);
    std::uint64_t samplesRead = 0;
    auto streamSeconds = [&] {
        return static_cast<double>(samplesRead) / source->SamplesPerSecond();
    };
    int outputError = 0;
    // False once a message could not be written; the rest of the input is not worth decoding.
    auto printReady = [&](bool ended) {
        errno = 0;
        for (const DecodedMessage& message : decoder.TakeMessages()) printer.Print(message);
        if (ended) {
            printer.Finish(streamSeconds());
        } else {
            printer.Advance(streamSeconds() - kMessageLatencySeconds);
        }
        if (!std::cout) outputError = errno != 0 ? errno : EIO;
        return outputError == 0;
    };
    std::vector<float> chunk(kReadSamples);
    bool printing = true;
    while (printing) {
        const std::size_t got = source->Read(chunk);
        if (got == 0) break;
        decoder.Feed(std::span<const float>(chunk).first(got));
        samplesRead += got;
        printing = printReady(false);
    }
    if (printing) {
        decoder.Finish();
        printReady(true);
    }
    if (outputError != 0) return MessagesNotWritten(outputError);
    const bool anyValid = printer.AnyValid();

    if (reporting && !WriteReport(report)) return kExitFailure;
    error = source->Error();
    if (!error.empty()) {
        ReportError(DecodeInputName(m_input) + ": " + error);
        return kExitFailure;
    }
    // A device listened until it was stopped; hearing nothing there is no failure.
    if (m_input.device) return kExitSuccess;
    if (!anyValid && m_format == DecodeFormat::kText) ReportError("nothing valid decoded");
    return anyValid ? kExitSuccess : kExitFailure;
}

bool DecodeCommand::WriteReport(const HtmlReport& report) const {
    const std::string page = report.Page();
    ReplacingFile file(m_reportFile);
    if (!file.Create() ||
        !file.Write(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()) ||
        !file.Commit()) {
        ReportError("cannot write " + m_reportFile + ": " + std::strerror(file.Error()));
        return false;
    }
    return true;
}
