#include "samples/synthesis/signal_finish.h"

#include <algorithm>
#include <cmath>

#include "air/sample_format.h"
#include "samples/synthesis/seeded_random.h"

namespace quorvel::samples::synthesis {

namespace {

constexpr double kWideLowest = -32768.0;
constexpr double kWideHighest = 32767.0;

}  // namespace

double FullScaleSteps(int sampleBits) {
    return sampleBits == kWideSampleBits ? kWideHighest : 127.0;
}

double PeakSteps(const std::optional<double>& levelDbfs, double panelSteps, int sampleBits) {
    const double fullScale = FullScaleSteps(sampleBits);
    return levelDbfs ? fullScale * std::pow(10.0, *levelDbfs / 20.0)
                     : panelSteps * fullScale / FullScaleSteps(kPanelSampleBits);
}

std::vector<std::uint8_t> FinishSignal(const SignalBuilder& signal, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed,
                                       int sampleBits) {
    return FinishSignal(signal.Samples(), signal.SoundingSamples(), peakSteps, snrDb, noiseSeed,
                        sampleBits);
}

std::vector<std::uint8_t> FinishSignal(const std::vector<double>& samples,
                                       std::size_t soundingSamples, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed,
                                       int sampleBits) {
    double noiseSteps = 0.0;
    if (snrDb && soundingSamples > 0) {
        double energy = 0.0;
        for (const double x : samples) energy += x * x;
        const double power = energy * peakSteps * peakSteps / static_cast<double>(soundingSamples);
        noiseSteps = std::sqrt(power / std::pow(10.0, *snrDb / 10.0));
    }
    SeededRandom random(noiseSeed);
    const bool wide = sampleBits == kWideSampleBits;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * (wide ? 2 : 1));
    for (const double x : samples) {
        const double noise = noiseSteps > 0.0 ? noiseSteps * random.Gaussian() : 0.0;
        const double value = std::round(x * peakSteps + noise);
        if (wide) {
            const auto word = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(std::clamp(value, kWideLowest, kWideHighest)));
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        } else {
            bytes.push_back(
                static_cast<std::uint8_t>(std::clamp(value + air::kZeroLine, 0.0, 255.0)));
        }
    }
    return bytes;
}

std::vector<std::uint8_t> SilenceBytes(double seconds, std::uint32_t samplesPerSecond,
                                       int sampleBits) {
    const auto count = static_cast<std::size_t>(std::llround(seconds * samplesPerSecond));
    if (sampleBits == kWideSampleBits) return std::vector<std::uint8_t>(2 * count, 0);
    return std::vector<std::uint8_t>(count, air::kZeroLine);
}

}  // namespace quorvel::samples::synthesis
