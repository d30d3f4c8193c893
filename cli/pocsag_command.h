#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/sound_output_options.h"
#include "cli/stress_options.h"
#include "cli/sweep_option.h"
#include "samples/pocsag_baseband.h"

namespace quorvel::cli {

// The command pocsag: one or several pager calls in one POCSAG transmission, as NRZ
// baseband audio for a transmitter's data input.
class PocsagCommand {
public:
    explicit PocsagCommand(CLI::App& app);

    // True when pocsag was given on the command line.
    bool Parsed() const;

    // Checks the calls, makes the signal, writes it and plays it as the options say;
    // returns the exit code.
    int Run();

private:
    // The calls' signal made by the parametric synthesis under the stress and sweep options,
    // for `fileName`; fails when the options do not fit the signal.
    Result<std::vector<std::uint8_t>> SynthesizeSamples(const std::vector<std::uint32_t>& codewords,
                                                        const samples::PocsagBaseband& baseband,
                                                        const std::string& fileName);

    CLI::App* m_command = nullptr;
    std::string m_address;
    std::string m_text;
    std::vector<std::string> m_nextCalls;
    int m_bitRate = 0;
    std::uint32_t m_samplesPerSecond = 44100;
    bool m_numeric = false;
    bool m_toneOnly = false;
    bool m_invert = false;
    SoundOutputOptions m_soundOutput;
    StressOptions m_stress;
    SweepOption m_sweep;
};

}  // namespace quorvel::cli
