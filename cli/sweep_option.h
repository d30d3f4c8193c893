#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/result.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::cli {

// --sweep: one file with the same signal again and again, one stress option stepped from
// one value to another, each step followed by a pause; and a table of where each step is.
class SweepOption {
public:
    void AddTo(CLI::App* command);

    // True when `command` was given --sweep.
    bool GivenTo(const CLI::App* command) const;

    // Checks the sweep's text (NAME=FROM:TO:STEP) and that the named option is not given
    // as well.
    Result<void> Check(const CLI::App* command);

    // A signal for one set of stress settings; it fails when the settings do not fit it.
    using MakeSignal =
        std::function<Result<std::vector<std::uint8_t>>(const samples::synthesis::StressSettings&)>;

    // Every step's signal and pause, one after the other, from `base` with the swept value
    // set; the table of steps goes to `table`. Fails when a step's signal cannot be made or
    // the file would last more than ten minutes.
    Result<std::vector<std::uint8_t>> Run(const samples::synthesis::StressSettings& base,
                                          const MakeSignal& make, std::uint32_t samplesPerSecond,
                                          std::ostream& table) const;

    // The signal of `base` once, or, when `command` was given --sweep (checked), every step
    // with the table printed: on standard output, or on standard error when the WAVE bytes
    // go to standard output (`fileName` "-").
    Result<std::vector<std::uint8_t>> MakeOnceOrSwept(
        const CLI::App* command, const samples::synthesis::StressSettings& base,
        const MakeSignal& make, const std::string& fileName, std::uint32_t samplesPerSecond) const;

    // The name of the swept option without dashes, and its steps, once checked.
    const std::string& Name() const { return m_name; }
    const std::vector<double>& Values() const { return m_values; }

private:
    // A step's value with the decimals of the sweep as given.
    std::string Decimal(double value) const;

    std::string m_text;
    double m_pauseSeconds = 1.0;

    std::string m_name;
    std::vector<double> m_values;
    std::size_t m_decimals = 0;
};

}  // namespace quorvel::cli
