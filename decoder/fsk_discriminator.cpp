#include "fsk_discriminator.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// A one-pole high-pass at about 30 Hz removes the offset of recorders and sound cards, which
// would otherwise leak into the correlators.
constexpr double kDcCutoffHertz = 30.0;
constexpr double kSilentEnergy = 1e-12;

}  // namespace

float ValueAt(const std::vector<float>& values, double position) {
    if (!(position >= 0.0)) return 0.0f;
    const double floor = std::floor(position);
    const auto index = static_cast<std::size_t>(floor);
    if (index >= values.size()) return 0.0f;
    const double frac = position - floor;
    const double next = index + 1 < values.size() ? values[index + 1] : 0.0;
    return static_cast<float>(values[index] + frac * (next - values[index]));
}

FskSoftSignal DiscriminateFsk(const DecoderAudio& audio) {
    FskSoftSignal signal;
    const double rate = audio.samplesPerSecond;
    signal.samplesPerBit = rate / kFmsBitsPerSecond;
    const std::size_t count = audio.samples.size();
    signal.soft.assign(count, 0.0f);
    signal.level.assign(count, 0.0f);
    if (count == 0 || rate <= 0.0) return signal;

    const auto window = static_cast<std::size_t>(std::lround(signal.samplesPerBit));
    const std::size_t lead = window / 2;
    const double markStep = 2.0 * std::numbers::pi * kMarkHertz / rate;
    const double spaceStep = 2.0 * std::numbers::pi * kSpaceHertz / rate;
    const double dcPole = std::exp(-2.0 * std::numbers::pi * kDcCutoffHertz / rate);
    const double windowSquared = static_cast<double>(window * window);

    std::vector<std::complex<double>> markTerms(window), spaceTerms(window);
    std::complex<double> mark, space;
    double previousInput = 0.0, highPassed = 0.0;
    for (std::size_t n = 0; n < count + lead; ++n) {
        const double input = n < count ? audio.samples[n] : 0.0;
        highPassed = dcPole * highPassed + input - previousInput;
        previousInput = input;

        const double t = static_cast<double>(n);
        const std::complex<double> markTerm = highPassed * std::polar(1.0, -markStep * t);
        const std::complex<double> spaceTerm = highPassed * std::polar(1.0, -spaceStep * t);
        const std::size_t slot = n % window;
        mark += markTerm - markTerms[slot];
        space += spaceTerm - spaceTerms[slot];
        markTerms[slot] = markTerm;
        spaceTerms[slot] = spaceTerm;

        if (n < lead) continue;
        const double markEnergy = std::norm(mark);
        const double spaceEnergy = std::norm(space);
        const double total = markEnergy + spaceEnergy;
        const std::size_t centre = n - lead;
        signal.level[centre] = static_cast<float>(total / windowSquared);
        if (total > kSilentEnergy * windowSquared) {
            signal.soft[centre] = static_cast<float>((markEnergy - spaceEnergy) / total);
        }
    }
    return signal;
}
