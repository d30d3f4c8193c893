#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/decode_input.h"
#include "receive/stages/decoder_audio.h"
#include "report/decode_format.h"
#include "report/html_report.h"

// The command decode: reads FMS telegrams and short texts, five-tone calls, siren double tones
// and POCSAG pager calls out of recorded audio or a sound device and prints one line (or one
// JSON object) per message.
class DecodeCommand {
public:
    explicit DecodeCommand(CLI::App& app);

    // True when decode was given on the command line.
    bool Parsed() const;

    // Reads the input, decodes it and prints the messages; returns the exit code: success
    // when something valid was decoded (from a sound device: when it was stopped), failure
    // when nothing was or the input cannot be read.
    int Run();

private:
    // Writes the report of what was heard to m_reportFile; false (and said why) when it cannot.
    bool WriteReport(const HtmlReport& report) const;
    CLI::App* m_command = nullptr;
    DecodeInput m_input{"-", false, kRawDefaultRate, std::nullopt};
    std::string m_deviceName;
    CLI::Option* m_deviceOption = nullptr;
    DecodeFormat m_format = DecodeFormat::kText;
    bool m_measure = false;
    std::string m_reportFile;  // no report when empty
    std::string m_unit;
    std::string m_tester;
    std::string m_standard;  // empty: every standard
    std::string m_families;  // all when empty
    std::string m_pocsagType = "auto";
    double m_ackWindowSeconds = 2.0;
};
