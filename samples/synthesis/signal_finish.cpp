#include "samples/synthesis/signal_finish.h"

#include <algorithm>
#include <cmath>

#include "air/sample_format.h"
#include "samples/synthesis/seeded_random.h"

namespace quorvel::samples::synthesis {

double PeakSteps(const std::optional<double>& levelDbfs, double defaultSteps) {
    return levelDbfs ? kFullScaleSteps * std::pow(10.0, *levelDbfs / 20.0) : defaultSteps;
}

std::vector<std::uint8_t> FinishSignal(const SignalBuilder& signal, double peakSteps,
                                       const std::optional<double>& snrDb,
                                       std::uint32_t noiseSeed) {
    return FinishSignal(signal.Samples(), signal.SoundingSamples(), peakSteps, snrDb, noiseSeed);
}

std::vector<std::uint8_t> FinishSignal(const std::vector<double>& samples,
                                       std::size_t soundingSamples, double peakSteps,
                                       const std::optional<double>& snrDb,
                                       std::uint32_t noiseSeed) {
    double noiseSteps = 0.0;
    if (snrDb && soundingSamples > 0) {
        double energy = 0.0;
        for (const double x : samples) energy += x * x;
        const double power = energy * peakSteps * peakSteps / static_cast<double>(soundingSamples);
        noiseSteps = std::sqrt(power / std::pow(10.0, *snrDb / 10.0));
    }
    SeededRandom random(noiseSeed);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size());
    for (const double x : samples) {
        const double noise = noiseSteps > 0.0 ? noiseSteps * random.Gaussian() : 0.0;
        const double value = std::round(x * peakSteps + noise) + air::kZeroLine;
        bytes.push_back(static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)));
    }
    return bytes;
}

}  // namespace quorvel::samples::synthesis
