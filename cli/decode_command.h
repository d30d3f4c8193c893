#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/channel_option.h"
#include "cli/decode_input.h"
#include "cli/message_output.h"
#include "cli/message_time.h"
#include "cli/monitor_input.h"
#include "cli/report_options.h"
#include "receive/stages/decoder_audio.h"
#include "report/decode_format.h"
#include "report/html_report.h"

namespace quorvel::cli {

// The command decode: reads FMS telegrams and short texts, five-tone calls, siren double tones
// and POCSAG pager calls out of recorded audio or sound devices and prints one line (or one
// JSON object) per message; as a monitor, from every channel of several devices at once.
class DecodeCommand {
public:
    explicit DecodeCommand(CLI::App& app);

    // True when decode was given on the command line.
    bool Parsed() const;

    // The program --exec runs for each message, with its arguments.
    void SetExecProgram(std::vector<std::string> argv) { m_execArgv = std::move(argv); }

    // Reads the input, decodes it and prints the messages; returns the exit code: success
    // when something valid was decoded (from sound devices: when they were stopped), failure
    // when nothing was or the input cannot be read.
    int Run();

private:
    int RunFile();
    int RunDevices();
    // The sinks besides standard output, as the options ask; false (and said why) when one
    // cannot start.
    bool StartSinks(const OutputOptions& output, std::vector<MessageSink*>& sinks);
    // Lets the sinks finish what they hold.
    void StopSinks();
    // What each channel's decoder listens for; `plots`: its messages carry what a report plots.
    DecoderSettings Settings(bool plots) const;

    CLI::App* m_command = nullptr;
    DecodeInput m_input{"-", false, receive::stages::kRawDefaultRate, 1};
    std::vector<std::string> m_devices;
    CLI::Option* m_deviceOption = nullptr;
    std::optional<ChannelSelection> m_channels;
    std::optional<TimeMode> m_time;
    double m_collapseSeconds = 0.0;
    report::DecodeFormat m_format = report::DecodeFormat::kText;
    report::MultimonCharset m_charset = report::MultimonCharset::kDefault;
    CLI::Option* m_charsetOption = nullptr;
    bool m_measure = false;
    ReportOptions m_report;
    std::string m_standard;  // empty: every standard
    std::string m_families;  // all when empty
    std::string m_pocsagType = "auto";
    double m_ackWindowSeconds = 2.0;
    std::unique_ptr<MessageSink> m_mqtt;
    std::string m_mqttUrl;  // none when empty
    std::string m_mqttAuth;
    std::string m_mqttCa;
    std::size_t m_mqttQueue = 10000;
    std::unique_ptr<MessageSink> m_exec;
    std::string m_execProgram;  // none when empty; m_execArgv holds it with its arguments
    std::vector<std::string> m_execArgv;
    std::size_t m_execJobs = 4;
    double m_execTimeoutSeconds = 30.0;
};

}  // namespace quorvel::cli
