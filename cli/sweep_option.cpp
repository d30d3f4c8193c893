#include "cli/sweep_option.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "air/sample_format.h"
#include "cli/plain_number.h"
#include "cli/stress_options.h"
#include "samples/synthesis/signal_finish.h"

namespace quorvel::cli {

namespace {

constexpr std::size_t kMaxSteps = 100;
// A sweep is played once into the device under test; ten minutes (26 MB) is plenty for 100
// steps of the longest signal, a siren call, with a short pause.
constexpr double kMaxSweepSeconds = 600.0;
// Values this close to a whole step count as landing on it, against rounding in FROM + k STEP.
constexpr double kStepSlack = 1e-9;
// More places than any receiver-test option resolves (and within what the slack above allows).
constexpr std::size_t kMaxDecimals = 6;

// Also gives the most digits after the point that FROM, TO and STEP have: the steps are those
// decimals, not the binary sums near them.
bool ParseSweep(const std::string& text, std::string& name, double& from, double& to, double& step,
                std::size_t& decimals) {
    const std::size_t equals = text.find('=');
    const std::size_t colon1 = text.find(':', equals == std::string::npos ? 0 : equals);
    const std::size_t colon2 = colon1 == std::string::npos ? colon1 : text.find(':', colon1 + 1);
    if (equals == std::string::npos || colon1 == std::string::npos || colon2 == std::string::npos) {
        return false;
    }
    name = text.substr(0, equals);
    const std::string parts[3] = {text.substr(equals + 1, colon1 - equals - 1),
                                  text.substr(colon1 + 1, colon2 - colon1 - 1),
                                  text.substr(colon2 + 1)};
    decimals = 0;
    for (const std::string& part : parts) decimals = std::max(decimals, DecimalPlaces(part));
    return decimals <= kMaxDecimals && ReadPlainDecimal(parts[0], from) &&
           ReadPlainDecimal(parts[1], to) && ReadPlainDecimal(parts[2], step);
}

std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << seconds;
    return text.str();
}

}  // namespace

void SweepOption::AddTo(CLI::App* command) {
    command
        ->add_option("--sweep", m_text,
                     "Write the signal once for every step of one receiver-test option, NAME "
                     "from FROM to TO by STEP (level, offset, twist, snr, flip-bits, sync-ones), "
                     "and print where each step is.")
        ->type_name("NAME=FROM:TO:STEP");
    command
        ->add_option("--sweep-pause", m_pauseSeconds,
                     "Silence after each step of a sweep in seconds, 0.1 to 10 (default 1).")
        ->type_name("SECONDS")
        ->check(PlainDecimalIn(0.1, 10.0))
        ->needs("--sweep");
}

bool SweepOption::GivenTo(const CLI::App* command) const { return command->count("--sweep") > 0; }

Result<void> SweepOption::Check(const CLI::App* command) {
    double from = 0.0, to = 0.0, step = 0.0;
    if (!ParseSweep(m_text, m_name, from, to, step, m_decimals)) {
        return Error{"--sweep: \"" + m_text +
                     "\" is not NAME=FROM:TO:STEP with plain numbers of at most " +
                     std::to_string(kMaxDecimals) + " decimals"};
    }
    const StressOptionRow* row = StressOptions::Find(m_name);
    if (!row || m_name == "snr-seed" || m_name == "flip-seed") {
        return Error{"--sweep: \"" + m_name + "\" is not an option a sweep can step"};
    }
    if (command->count("--" + m_name) > 0) {
        return Error{"--sweep: --" + m_name + " cannot be given as well"};
    }
    if (!(step > 0.0)) {
        return Error{"--sweep: the step of \"" + m_text + "\" must be above 0"};
    }
    const double steps = std::floor(std::fabs(to - from) / step + kStepSlack);
    if (steps + 1 > static_cast<double>(kMaxSteps)) {
        return Error{"--sweep: \"" + m_text + "\" has more than " + std::to_string(kMaxSteps) +
                     " steps"};
    }
    m_values.clear();
    const double direction = to < from ? -1.0 : 1.0;
    const double scale = std::pow(10.0, static_cast<double>(m_decimals));
    for (int k = 0; k <= static_cast<int>(steps); ++k) {
        // Rounded to the decimals given; + 0.0 turns a -0 into 0.
        const double value = std::round((from + direction * k * step) * scale) / scale + 0.0;
        const std::string shown = Decimal(value);
        if (row->whole && value != std::round(value)) {
            return Error{"--sweep: the step " + shown + " of --" + m_name +
                         " is not a whole number"};
        }
        if (value < row->lowest - kStepSlack || value > row->highest + kStepSlack) {
            return Error{"--sweep: the step " + shown + " of --" + m_name + " is outside " +
                         RangeText(row->lowest, row->highest)};
        }
        m_values.push_back(value);
    }
    return {};
}

std::string SweepOption::Decimal(double value) const {
    std::ostringstream text;
    text << std::fixed << std::setprecision(static_cast<int>(m_decimals)) << value;
    return text.str();
}

Result<std::vector<std::uint8_t>> SweepOption::Run(const samples::synthesis::StressSettings& base,
                                                   const MakeSignal& make,
                                                   std::uint32_t samplesPerSecond,
                                                   std::ostream& table) const {
    const StressOptionRow* row = StressOptions::Find(m_name);
    const std::vector<std::uint8_t> pause =
        samples::synthesis::SilenceBytes(m_pauseSeconds, samplesPerSecond, base.sampleBits);
    // The samples are the bytes of the WAVE data, of one or two bytes each.
    const double bytesPerSecond = static_cast<double>(samplesPerSecond) * base.sampleBits / 8;
    std::vector<std::uint8_t> samples;
    for (std::size_t k = 0; k < m_values.size(); ++k) {
        samples::synthesis::StressSettings settings = base;
        row->set(settings, m_values[k]);
        const Result<std::vector<std::uint8_t>> signal = make(settings);
        if (!signal) return Error{signal.error()};
        if (static_cast<double>(samples.size() + signal->size() + pause.size()) >
            kMaxSweepSeconds * bytesPerSecond) {
            return Error{"--sweep: the file would last more than " +
                         std::to_string(static_cast<int>(kMaxSweepSeconds / 60)) + " minutes"};
        }
        const double start = static_cast<double>(samples.size()) / bytesPerSecond;
        samples.insert(samples.end(), signal->begin(), signal->end());
        const double end = static_cast<double>(samples.size()) / bytesPerSecond;
        samples.insert(samples.end(), pause.begin(), pause.end());
        table << "step " << std::setw(3) << k + 1 << "  --" << m_name << " " << std::setw(6)
              << Decimal(m_values[k]) << "  " << Seconds(start) << " s to " << Seconds(end)
              << " s\n";
    }
    return samples;
}

Result<std::vector<std::uint8_t>> SweepOption::MakeOnceOrSwept(
    const CLI::App* command, const samples::synthesis::StressSettings& base, const MakeSignal& make,
    const std::string& fileName, std::uint32_t samplesPerSecond) const {
    if (!GivenTo(command)) return make(base);
    std::ostringstream table;
    Result<std::vector<std::uint8_t>> samples = Run(base, make, samplesPerSecond, table);
    if (samples) (fileName == "-" ? std::cerr : std::cout) << table.str() << std::flush;
    return samples;
}

}  // namespace quorvel::cli
