#include "cli/stress_options.h"

#include <array>
#include <cmath>
#include <limits>

#include "cli/plain_number.h"
#include "samples/synthesis/signal_finish.h"

namespace quorvel::cli {

namespace {

constexpr double kMaxSeed = std::numeric_limits<std::uint32_t>::max();
// Every bit of the longest transmission, 26 frames of 48 bits.
constexpr double kMaxFlippedBits = 26 * 48;

int Whole(double value) { return static_cast<int>(std::lround(value)); }
std::uint32_t Seed(double value) { return static_cast<std::uint32_t>(std::llround(value)); }

constexpr std::array<StressOptionRow, 8> kRows = {{
    {"level", "DBFS", -60.0, 0.0, false,
     [](samples::synthesis::StressSettings& s, double v) { s.levelDbfs = v; },
     "Peak level in dBFS (default: the panel's levels)."},
    {"offset", "PERCENT", -10.0, 10.0, false,
     [](samples::synthesis::StressSettings& s, double v) { s.offsetPercent = v; },
     "FMS or POCSAG bit rate, or five-tone and double-tone frequencies, this many percent above "
     "nominal."},
    {"twist", "DB", -20.0, 20.0, false,
     [](samples::synthesis::StressSettings& s, double v) { s.twistDb = v; },
     "Upper tone against lower in dB: 1800 against 1200 Hz in FSK, the second tone against "
     "675 Hz in a siren double tone."},
    {"snr", "DB", -10.0, 60.0, false,
     [](samples::synthesis::StressSettings& s, double v) { s.snrDb = v; },
     "Add white noise this many dB below the signal's power; refused when the samples cannot "
     "carry it within 1 dB, their rounding being noise too (a tone at -20 dBFS: 24.0 dB in 8 "
     "bits; with --bits 16 32.2 dB at -60 dBFS, 60 dB from -32.2 dBFS up), or it would clip "
     "more than 0.1 % of the samples."},
    {"snr-seed", "SEED", 0.0, kMaxSeed, true,
     [](samples::synthesis::StressSettings& s, double v) { s.noiseSeed = Seed(v); },
     "Seed of the noise (default 1)."},
    {"flip-bits", "N", 0.0, kMaxFlippedBits, true,
     [](samples::synthesis::StressSettings& s, double v) { s.flippedBits = Whole(v); },
     "Invert this many bits of the FMS frames or POCSAG codewords at random positions."},
    {"flip-seed", "SEED", 0.0, kMaxSeed, true,
     [](samples::synthesis::StressSettings& s, double v) { s.flipSeed = Seed(v); },
     "Seed of the flipped positions (default 1)."},
    {"sync-ones", "N", 0.0, 64.0, true,
     [](samples::synthesis::StressSettings& s, double v) { s.bitSyncOnes = Whole(v); },
     "Ones of FMS bit sync ahead of the frame sync (default 12)."},
}};

std::string Dashed(const char* name) { return std::string("--") + name; }

}  // namespace

const StressOptionRow* StressOptions::Find(const std::string& name) {
    for (const StressOptionRow& row : kRows) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

void StressOptions::AddTo(CLI::App* command) {
    for (const StressOptionRow& row : kRows) {
        const auto set = row.set;
        command
            ->add_option_function<double>(
                Dashed(row.name), [this, set](const double& value) { set(m_settings, value); },
                std::string(row.help) + " Range " + RangeText(row.lowest, row.highest) + ".")
            ->type_name(row.typeName)
            ->check(row.whole ? PlainWholeNumberIn(row.lowest, row.highest)
                              : PlainDecimalIn(row.lowest, row.highest));
    }
    command->get_option("--snr-seed")->needs("--snr");
    command->get_option("--flip-seed")->needs("--flip-bits");
    command
        ->add_option("--bits", m_settings.sampleBits,
                     "Write 8-bit (the default, as the panel writes) or 16-bit samples. 16 bits "
                     "carry levels down to -60 dBFS and noise far below the signal (see --snr); "
                     "8 bits stop at about -42 dBFS.")
        ->check(CLI::IsMember(
            {samples::synthesis::kPanelSampleBits, samples::synthesis::kWideSampleBits}))
        ->type_name("BITS");
}

bool StressOptions::GivenTo(const CLI::App* command) const {
    for (const StressOptionRow& row : kRows) {
        if (command->count(Dashed(row.name)) > 0) return true;
    }
    // 8 bits, given or not, are the panel's bytes.
    return m_settings.sampleBits != samples::synthesis::kPanelSampleBits;
}

Result<void> StressOptions::Fit(const CLI::App* command, const std::string& swept,
                                const std::vector<double>& sweptValues,
                                const SignalTraits& signal) const {
    const auto given = [&](const char* name) {
        return command->count(Dashed(name)) > 0 || swept == name;
    };
    if (!signal.dataBits && given("flip-bits"))
        return Error{"--flip-bits applies to FMS telegrams and POCSAG calls only"};
    if (!signal.bitSync && given("sync-ones"))
        return Error{"--sync-ones applies to FMS telegrams only"};
    if (!signal.twoTones && given("twist"))
        return Error{"--twist needs two tones: FMS, or a siren double tone (--siren)"};
    // Every step of a sweep of the level or the noise must fit the samples as well.
    const StressOptionRow* row = swept == "level" || swept == "snr" ? Find(swept) : nullptr;
    for (std::size_t k = 0; k < (row ? sweptValues.size() : 1); ++k) {
        samples::synthesis::StressSettings settings = m_settings;
        if (row) row->set(settings, sweptValues[k]);
        Result<void> fits = samples::synthesis::sample_headroom::CheckHeadroom(
            signal.waveform, settings.levelDbfs, signal.defaultPeakSteps, settings.snrDb,
            settings.sampleBits);
        if (!fits) {
            if (!row) return fits;
            return Error{"--sweep step " + std::to_string(k + 1) + ": " + fits.error()};
        }
    }
    return {};
}

}  // namespace quorvel::cli
