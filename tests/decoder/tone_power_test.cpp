#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "receive/stages/tone_power.h"

namespace quorvel {

namespace {

// The block's spectrum at `radians` per sample, summed directly in double.
double ExactPower(std::span<const float> block, double radians) {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < block.size(); ++n)
        sum += static_cast<double>(block[n]) * std::polar(1.0, -radians * static_cast<double>(n));
    return std::norm(sum);
}

// Noise at 0 dB SNR, a tone and hum, a DC offset: what the detectors' blocks hold.
std::vector<float> Recording(std::size_t samples, double toneRadians, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::vector<float> x(samples);
    for (std::size_t n = 0; n < samples; ++n) {
        const auto t = static_cast<double>(n);
        x[n] = static_cast<float>(0.28 * std::sin(toneRadians * t + 0.3) +
                                  0.1 * std::sin(0.03 * t) + 0.05 + noise(engine));
    }
    return x;
}

struct BlockCase {
    std::string name;
    double samplesPerSecond;
    std::size_t blockSamples;
    bool longBlock;  // the double tone's blocks, which only LongBlockGoertzel takes
};

// The blocks the detectors use at the rates they run at: five-tone blocks of 20 and 27 ms,
// the double tone's 100 ms (its lengths leave 0 to 3 samples over a multiple of four).
const BlockCase kBlocks[] = {
    {"ZVEI-8000Hz", 8000.0, 160, false},    {"ZVEI-11025Hz", 11025.0, 221, false},
    {"CCIR-22049Hz", 22049.0, 604, false},  {"siren-8000Hz", 8000.0, 800, true},
    {"siren-11025Hz", 11025.0, 1103, true}, {"siren-16000Hz", 16000.0, 1600, true},
    {"siren-22049Hz", 22049.0, 2205, true}, {"siren-11294Hz", 11294.0, 1129, true},
};

// Every frequency the detectors look for, from the siren's 675 Hz 0.5 % low to 2600 Hz
// 0.8 % high, with a tone on one of them in turn.
constexpr std::array<double, 15> kHertz = {671.6,  675.0,  678.4,  825.0,  970.0,
                                           1010.0, 1060.0, 1240.0, 1400.0, 1670.0,
                                           1860.0, 2200.0, 2280.0, 2291.4, 2620.8};

// The float recursions against the exact sum: within 3e-5 of the power a tone filling the
// block would have, the scale on which the detectors' thresholds are set (shares of 0.05 and
// 0.06, ratios of 6 between powers of at least such a share). Found: up to 5e-6 in the
// five-tone blocks, 1.1e-5 in the double tone's, where four times a second tone's frequency
// comes close to half the rate (1010 Hz at 8000 Hz).
constexpr double kTolerance = 3e-5;
TEST(TonePower, FloatRecursionsMatchTheExactSpectrum) {
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        receive::stages::WindowedBlock window(c.blockSamples);
        std::array<double, kHertz.size()> radians{};
        for (std::size_t f = 0; f < kHertz.size(); ++f)
            radians[f] = 2.0 * std::numbers::pi * kHertz[f] / c.samplesPerSecond;
        // The five-tone blocks' passes take 36 and 39 frequencies: the list over and over.
        std::array<float, 36> coefficients{};
        for (std::size_t f = 0; f < coefficients.size(); ++f)
            coefficients[f] =
                receive::stages::GoertzelCoefficient(kHertz[f % kHertz.size()], c.samplesPerSecond);
        std::array<float, 39> wideCoefficients{};
        for (std::size_t f = 0; f < wideCoefficients.size(); ++f)
            wideCoefficients[f] =
                receive::stages::GoertzelCoefficient(kHertz[f % kHertz.size()], c.samplesPerSecond);
        const receive::stages::LongBlockGoertzel<kHertz.size()> longBlock(radians, c.blockSamples);
        for (std::size_t toneAt = 0; toneAt < kHertz.size(); ++toneAt) {
            const std::vector<float> x =
                Recording(c.blockSamples, radians[toneAt], static_cast<unsigned>(toneAt));
            const double energy = window.Load(x);
            const std::span<const float> weighted = window.Weighted();
            double exactEnergy = 0.0;
            for (const float w : weighted) exactEnergy += static_cast<double>(w) * w;
            EXPECT_NEAR(energy, exactEnergy, 1e-6 * exactEnergy);
            const double fullTone = energy / window.ShareScale();
            const auto check = [&](std::span<const float> powers) {
                for (std::size_t f = 0; f < powers.size(); ++f) {
                    const std::size_t h = f % kHertz.size();
                    EXPECT_NEAR(powers[f], ExactPower(weighted, radians[h]), kTolerance * fullTone)
                        << kHertz[h] << " Hz";
                }
            };
            if (c.longBlock) {
                check(longBlock.Powers(weighted));
            } else {
                check(receive::stages::GoertzelPowers(weighted, coefficients));
                check(receive::stages::GoertzelPowers(weighted, wideCoefficients));
            }
        }
    }
}

}  // namespace

}  // namespace quorvel
