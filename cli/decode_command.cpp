#include "cli/decode_command.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "cli/command_line.h"
#include "cli/device_list.h"
#include "cli/error_report.h"
#include "cli/exec_sink.h"
#include "cli/five_tone_standard_option.h"
#include "cli/message_output.h"
#include "cli/monitor_input.h"
#ifdef QUORVEL_MQTT
#include "cli/mqtt_sink.h"
#endif
#include "cli/option_values.h"
#include "cli/report_options.h"
#include "cli/signal_family_option.h"
#include "cli/terminal.h"
#include "receive/stages/decoder_audio.h"
#include "sound/source_stop.h"

namespace quorvel::cli {

namespace {

// Adds --format NAME and its short form --json to `command`.
void AddDecodeFormatOptions(CLI::App& command, report::DecodeFormat& format) {
    static const std::map<std::string, report::DecodeFormat> kNames = {
        {"text", report::DecodeFormat::kText},
        {"json", report::DecodeFormat::kJson},
        {"multimon", report::DecodeFormat::kMultimon}};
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
            "--json", [&format] { format = report::DecodeFormat::kJson; },
            "Short for --format json.")
        ->excludes(named);
}

// Repeats are collapsed over at most a day: longer windows would only hold memory.
constexpr double kMaxCollapseSeconds = 86400.0;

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
        "siren double tones and POCSAG pager calls from recorded audio or sound devices.");
    CLI::Option* file = m_command->add_option(
        "FILE", m_input.file,
        "A WAVE file (8, 16, 24 or 32 bit PCM or 32-bit float, any number of channels, 8000 to "
        "192000 Hz), or - for standard input (the default).");
    CLI::Option* raw = m_command->add_flag(
        "--raw", m_input.raw, "Read raw signed 16-bit little-endian samples instead of WAVE.");
    m_command
        ->add_option("--rate", m_input.rawRate,
                     "Samples per second of the raw input (default 22050).")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(receive::stages::kMinDecodeRate, receive::stages::kMaxDecodeRate))
        ->needs(raw);
    m_command
        ->add_option("--raw-channels", m_input.rawChannels,
                     "Interleaved channels of the raw input (default 1).")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(std::size_t{1}, kMaxChannels))
        ->needs(raw);
    m_deviceOption = m_command
                         ->add_option("--device", m_devices,
                                      "Record from a sound device (ALSA capture on Linux, "
                                      "\"default\" when no NAME is given; the wave-in device on "
                                      "Windows) until Ctrl+C or SIGTERM; may be given several "
                                      "times. Its messages carry LABEL (the name when none is "
                                      "given). See --list-devices.")
                         ->expected(0, 1)
                         ->allow_extra_args(false)
                         ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                         ->type_name("[NAME[=LABEL]]")
                         ->excludes(file)
                         ->excludes(raw);
    AddListDevicesOption(*m_command);
    AddChannelOption(*m_command, m_channels);
    static const std::map<std::string, TimeMode> kTimeModes = {
        {"stream", TimeMode::kStream}, {"utc", TimeMode::kUtc}, {"local", TimeMode::kLocal}};
    m_command
        ->add_option_function<std::string>(
            "--time", [this](const std::string& name) { m_time = kTimeModes.at(name); },
            "When each message's first bit or tone was heard: stream (seconds from the start "
            "of the input, the default for files and pipes), utc or local (the wall clock "
            "with milliseconds, ISO 8601 with the zone in JSON; local is the default for "
            "sound devices).")
        ->check(CLI::IsMember({"stream", "utc", "local"}))
        ->type_name("stream|utc|local");
    m_command
        ->add_option("--collapse", m_collapseSeconds,
                     "The same call heard again on the same channel within SECONDS (a "
                     "five-tone call and its repetition, a repeated status or pager call) "
                     "is one event: printed when first heard, followed by a line with the "
                     "count once the time is over. 0 (the default) keeps every message.")
        ->check(CLI::Range(0.0, kMaxCollapseSeconds))
        ->type_name("SECONDS");
    AddDecodeFormatOptions(*m_command, m_format);
    m_charsetOption =
        m_command
            ->add_option_function<std::string>(
                "--multimon-charset",
                [this](const std::string& name) {
                    m_charset = name == "DE" ? report::MultimonCharset::kGerman
                                             : report::MultimonCharset::kDefault;
                },
                "The character set of the POCSAG texts of --format multimon, as multimon-ng's "
                "-C: US (the default) shows the 7-bit signs [ \\ ] { | } ~ as they are, DE "
                "shows them as the German letters ÄÖÜäöüß in UTF-8.")
            ->transform(CLI::IsMember({"US", "DE"}, CLI::ignore_case))
            ->type_name("CHARSET");
    m_command->add_flag(
        "--measure", m_measure,
        "Add measurements to each message: for FMS the bit rate, both tones, twist, level, "
        "SNR and the bit-sync ones heard; for five-tone calls each tone's frequency and "
        "length and the call's timing, checked against its limits; for siren double tones "
        "each tone's frequency and level, the twist and the duration.");
    m_report.AddTo(m_command, "From sound devices, written once they are stopped.");
#ifdef QUORVEL_MQTT
    CLI::Option* mqtt =
        m_command
            ->add_option("--mqtt", m_mqttUrl,
                         "Publish each message's JSON with QoS 1 to the broker at URL "
                         "(mqtt://HOST[:PORT]/PREFIX, mqtts:// for TLS) under "
                         "PREFIX/LABEL/FAMILY, in the order heard; while the broker is away "
                         "the messages wait in memory.")
            ->type_name("URL");
    m_command
        ->add_option("--mqtt-auth", m_mqttAuth,
                     "The broker's user (first line) and password (second line) from FILE.")
        ->check(CLI::ExistingFile)
        ->type_name("FILE")
        ->needs(mqtt);
    m_command
        ->add_option("--mqtt-ca", m_mqttCa,
                     "Check the broker's certificate against the authority in FILE instead of "
                     "the system's.")
        ->check(CLI::ExistingFile)
        ->type_name("FILE")
        ->needs(mqtt);
    m_command
        ->add_option("--mqtt-queue", m_mqttQueue,
                     "Messages kept while the broker is away (default 10000); beyond, the "
                     "oldest are dropped and their count published once it is back.")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(std::size_t{1}, std::size_t{10000000}))
        ->type_name("N")
        ->needs(mqtt);
#endif
    CLI::Option* exec =
        m_command
            ->add_option("--exec", m_execProgram,
                         "--exec PROGRAM [ARG...] -- runs PROGRAM for each message with its JSON "
                         "line on standard input and its members in QUORVEL_* environment "
                         "variables (QUORVEL_FAMILY, QUORVEL_TYPE, QUORVEL_CHANNEL, "
                         "QUORVEL_TIME, ...), never through a shell; a program that fails, "
                         "writes anything or runs too long is reported on standard error with "
                         "the message's time.")
            ->type_name("PROGRAM");
    m_command
        ->add_option("--exec-jobs", m_execJobs,
                     "Programs of --exec running at once (default 4); further messages wait, "
                     "up to 1000, and beyond are not run (each such message is reported).")
        ->check(PlainWholeNumber())
        ->check(CLI::Range(std::size_t{1}, std::size_t{256}))
        ->type_name("N")
        ->needs(exec);
    m_command
        ->add_option("--exec-timeout", m_execTimeoutSeconds,
                     "End a program of --exec that runs longer than SECONDS (default 30): "
                     "SIGTERM, and SIGKILL 2 s later (on Windows it is terminated).")
        ->check(CLI::Range(0.01, 86400.0))
        ->type_name("SECONDS")
        ->needs(exec);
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

DecoderSettings DecodeCommand::Settings(bool plots) const {
    return {m_standard.empty() ? nullptr : &FiveToneStandardNamed(m_standard), m_measure,
            SignalFamiliesNamed(m_families), plots,
            m_pocsagType == "alpha"     ? messages::PocsagTypeChoice::kAlphanumeric
            : m_pocsagType == "numeric" ? messages::PocsagTypeChoice::kNumeric
                                        : messages::PocsagTypeChoice::kAuto};
}

bool DecodeCommand::Parsed() const { return m_command->parsed(); }

int DecodeCommand::Run() {
    if (m_charsetOption->count() > 0 && m_format != report::DecodeFormat::kMultimon)
        return ReportUsageError("--multimon-charset needs --format multimon", "decode");
    if (m_deviceOption->count() == 0 && m_input.file == "-" && IsTerminal(0)) {
        ReportError(
            "reading audio from standard input; end it with Ctrl+D (Ctrl+Z and Enter on "
            "Windows), or give a FILE or --device");
    }
    sound::StopSourcesOnInterrupt();
    return m_deviceOption->count() > 0 ? RunDevices() : RunFile();
}

int DecodeCommand::RunFile() {
    std::string error;
    const std::unique_ptr<sound::SampleSource> source = OpenDecodeInput(
        m_input, m_channels ? sound::ChannelUse::kAll : sound::ChannelUse::kFirst, error);
    if (source && (source->SamplesPerSecond() < receive::stages::kMinDecodeRate ||
                   source->SamplesPerSecond() > receive::stages::kMaxDecodeRate)) {
        error = "unsupported sample rate " + std::to_string(source->SamplesPerSecond()) +
                " Hz (8000 to 192000)";
    }
    std::vector<ChannelPick> picks{{1, ""}};
    if (source && m_channels) {
        Result<std::vector<ChannelPick>> picked = PickedChannels(*m_channels, source->Channels());
        if (picked) {
            picks = std::move(*picked);
        } else {
            error = picked.error();
        }
    }
    if (!error.empty()) {
        ReportError(DecodeInputName(m_input) + ": " + error);
        return kExitFailure;
    }

    const bool reporting = m_report.Wanted();
    if (reporting) m_measure = true;
    const OutputOptions output{m_format, m_measure, m_time.value_or(TimeMode::kStream),
                               m_ackWindowSeconds, m_charset};
    StandardOutputSink printer(output);
    report::HtmlReport report(
        m_report.Header(DecodeInputName(m_input), source->SamplesPerSecond()));
    if (reporting) printer.ReportTo(&report);
    std::vector<MessageSink*> sinks{&printer};
    if (!StartSinks(output, sinks)) return kExitFailure;
    MessageDispatch dispatch(m_collapseSeconds, sinks);
    // A plain decode's lines carry no label; picked channels each carry theirs.
    ChannelDecoders decoders(
        *source, picks, m_channels ? ChannelLabels(picks, "", true) : std::vector<std::string>{""},
        Settings(reporting));
    decoders.Run(*source, dispatch);
    StopSinks();
    if (printer.Error() != 0) return MessagesNotWritten(printer.Error());

    if (reporting && !m_report.Write(report)) return kExitFailure;
    if (const std::string note = source->Note(); !note.empty())
        ReportError(DecodeInputName(m_input) + ": " + note);
    error = source->Error();
    if (!error.empty()) {
        ReportError(DecodeInputName(m_input) + ": " + error);
        return kExitFailure;
    }
    if (!decoders.AnyValid() && m_format == report::DecodeFormat::kText)
        ReportError("nothing valid decoded");
    return decoders.AnyValid() ? kExitSuccess : kExitFailure;
}

int DecodeCommand::RunDevices() {
    const bool reporting = m_report.Wanted();
    if (reporting) m_measure = true;
    const OutputOptions output{m_format, m_measure, m_time.value_or(TimeMode::kLocal),
                               m_ackWindowSeconds, m_charset};
    StandardOutputSink printer(output);
    std::vector<MessageSink*> sinks{&printer};
    if (!StartSinks(output, sinks)) return kExitFailure;
    MessageDispatch dispatch(m_collapseSeconds, sinks);
    const DecoderSettings settings = Settings(reporting);

    // Every device is opened before any is read, so that a monitor none of whose devices
    // opens says so and ends; one that fails later, or while others opened, is tried again.
    struct Opened {
        DeviceChoice device;
        std::unique_ptr<sound::SampleSource> source;
        std::string error;
    };
    std::vector<Opened> opened;
    bool anyOpen = false;
    for (const std::string& text : m_devices) {
        Opened entry{ParseDeviceChoice(text), nullptr, ""};
        entry.source =
            sound::OpenCaptureSource(entry.device.name, entry.error, DeviceChannelsFor(m_channels));
        if (entry.source && m_channels) {
            const Result<std::vector<ChannelPick>> picked =
                PickedChannels(*m_channels, entry.source->Channels());
            if (!picked) entry.error = picked.error();
        }
        if (!entry.error.empty()) entry.source.reset();
        anyOpen = anyOpen || entry.source != nullptr;
        opened.push_back(std::move(entry));
    }
    if (!anyOpen) {
        for (const Opened& entry : opened)
            ReportError(DeviceInputName(entry.device) + ": " + entry.error);
        return kExitFailure;
    }
    // The report names every device listened to with its rate.
    std::string inputs;
    for (const Opened& entry : opened) {
        inputs += (inputs.empty() ? "" : ", ") + DeviceInputName(entry.device) +
                  (entry.source ? " at " + std::to_string(entry.source->SamplesPerSecond()) + " Hz"
                                : " (not opened)");
    }
    report::HtmlReport report(m_report.Header(inputs, 0));
    if (reporting) printer.ReportTo(&report);
    // The first device is read on this thread, which alone takes the stop signals, so that
    // a stop cuts its blocked read short as in a plain decode; the others poll for the stop.
    std::vector<std::thread> threads;
    {
        const sound::StopSignalsHeld held;
        for (std::size_t i = 1; i < opened.size(); ++i) {
            threads.emplace_back(MonitorDevice, opened[i].device, std::move(opened[i].source),
                                 opened[i].error, std::cref(m_channels), std::cref(settings),
                                 std::ref(dispatch));
        }
    }
    MonitorDevice(opened[0].device, std::move(opened[0].source), opened[0].error, m_channels,
                  settings, dispatch);
    for (std::thread& thread : threads) thread.join();
    StopSinks();
    if (printer.Error() != 0) return MessagesNotWritten(printer.Error());
    if (reporting && !m_report.Write(report)) return kExitFailure;
    // The devices listened until they were stopped; hearing nothing there is no failure.
    return kExitSuccess;
}

bool DecodeCommand::StartSinks(const OutputOptions& output, std::vector<MessageSink*>& sinks) {
    if (!m_execArgv.empty()) {
        auto exec = std::make_unique<ExecSink>(
            output, ExecSettings{m_execArgv, m_execJobs, m_execTimeoutSeconds});
        sinks.push_back(exec.get());
        m_exec = std::move(exec);
    }
#ifdef QUORVEL_MQTT
    if (!m_mqttUrl.empty()) {
        const Result<MqttTarget> target = ParseMqttUrl(m_mqttUrl);
        auto mqtt = std::make_unique<MqttSink>(output);
        const Result<void> started = target
                                         ? mqtt->Start({*target, m_mqttAuth, m_mqttCa, m_mqttQueue})
                                         : Result<void>(Error{target.error()});
        if (!started) {
            ReportError("--mqtt " + m_mqttUrl + ": " + started.error());
            return false;
        }
        sinks.push_back(mqtt.get());
        m_mqtt = std::move(mqtt);
    }
#else
    (void)output;
    (void)sinks;
#endif
    return true;
}

void DecodeCommand::StopSinks() {
    if (m_exec) static_cast<ExecSink&>(*m_exec).Stop();
#ifdef QUORVEL_MQTT
    // What waits for the broker gets a few seconds to go out at the end of a file or a stop.
    constexpr double kMqttDrainSeconds = 5.0;
    if (m_mqtt) static_cast<MqttSink&>(*m_mqtt).Stop(kMqttDrainSeconds);
#endif
}

}  // namespace quorvel::cli
