#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "base/result.h"
#include "samples/synthesis/sample_headroom.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::cli {

// One option of a receiver test: its name, range, whether it takes whole numbers only, and
// where its value goes.
struct StressOptionRow {
    const char* name;  // without the dashes
    const char* typeName;
    double lowest;
    double highest;
    bool whole;
    void (*set)(samples::synthesis::StressSettings& settings, double value);
    const char* help;  // the range is added to it
};

// The options that make a signal depart from its nominal form for receiver tests, the same
// on every signal command. Given none, a command makes the panel's exact bytes.
class StressOptions {
public:
    // Adds the options to `command`; the values of every command land in this one object.
    void AddTo(CLI::App* command);

    // True when `command` was given at least one of the options, or 16-bit samples.
    bool GivenTo(const CLI::App* command) const;

    // What a signal has for the options to act on.
    struct SignalTraits {
        bool dataBits;            // bits a flip may hit: FMS frames, POCSAG codewords
        bool bitSync;             // FMS bit sync ahead of the frame sync
        bool twoTones;            // FSK tones, or a siren double tone
        double defaultPeakSteps;  // the peak without --level
        samples::synthesis::sample_headroom::Waveform waveform;
    };

    // Checks that the options given fit the signal; `swept` names an option a sweep steps
    // (empty: none) through `sweptValues`, and that the level and noise given, at every step,
    // fit the samples.
    Result<void> Fit(const CLI::App* command, const std::string& swept,
                     const std::vector<double>& sweptValues, const SignalTraits& signal) const;

    const samples::synthesis::StressSettings& Settings() const { return m_settings; }

    // The row of the option `name` (without dashes), or nullptr.
    static const StressOptionRow* Find(const std::string& name);

private:
    samples::synthesis::StressSettings m_settings;
};

}  // namespace quorvel::cli
