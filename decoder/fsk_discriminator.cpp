#include "fsk_discriminator.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// A one-pole high-pass at about 30 Hz removes the offset of recorders and sound cards, which
// would otherwise leak into the correlators.
constexpr double kDcCutoffHertz = 30.0;
constexpr double kSilentEnergy = 1e-12;
constexpr double kCentreHertz = (kFmsMarkHertz + kFmsSpaceHertz) / 2.0;
constexpr double kToneOffsetHertz = (kFmsSpaceHertz - kFmsMarkHertz) / 2.0;
// The low-pass after the shift keeps +-1000 Hz: both tones with their keying sidebands, while
// the images at -3000 Hz and the noise beyond are gone. 2.5 ms of taps give a transition
// band of a few hundred hertz at every rate.
constexpr double kLowPassHertz = 1000.0;
constexpr double kLowPassSeconds = 0.0025;

// Windowed-sinc (Blackman) low-pass with unit gain at 0 Hz and an odd number of taps.
std::vector<double> LowPassTaps(double rate) {
    const auto half = static_cast<std::size_t>(std::lround(kLowPassSeconds * rate / 2.0));
    std::vector<double> taps(2 * half + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double offset = static_cast<double>(k) - static_cast<double>(half);
        const double x = 2.0 * kLowPassHertz / rate * offset;
        const double sinc = offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps.size() - 1);
        const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        taps[k] = sinc * blackman;
        sum += taps[k];
    }
    for (double& tap : taps) tap /= sum;
    return taps;
}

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

    // Correlating the real signal with each tone directly leaves the images at the sum
    // frequencies, which ripple through every bit by a third of the swing and mislead the
    // bit clock. So the signal is first shifted down by the centre frequency and low-passed,
    // which leaves the tones at -300 and +300 Hz and nothing else.
    const std::vector<double> lowPass = LowPassTaps(rate);
    const std::size_t filterDelay = lowPass.size() / 2;
    const auto window = static_cast<std::size_t>(std::lround(signal.samplesPerBit));
    const std::size_t delay = filterDelay + window / 2;
    const double centreStep = 2.0 * std::numbers::pi * kCentreHertz / rate;
    const double toneStep = 2.0 * std::numbers::pi * kToneOffsetHertz / rate;
    const double dcPole = std::exp(-2.0 * std::numbers::pi * kDcCutoffHertz / rate);
    const double windowSquared = static_cast<double>(window * window);

    std::vector<std::complex<double>> shifted(lowPass.size());
    std::vector<std::complex<double>> markTerms(window), spaceTerms(window);
    std::complex<double> mark, space;
    double previousInput = 0.0, highPassed = 0.0;
    for (std::size_t n = 0; n < count + delay; ++n) {
        const double input = n < count ? audio.samples[n] : 0.0;
        highPassed = dcPole * highPassed + input - previousInput;
        previousInput = input;

        const double t = static_cast<double>(n);
        shifted[n % shifted.size()] = highPassed * std::polar(1.0, -centreStep * t);
        std::complex<double> baseband;
        for (std::size_t k = 0; k < lowPass.size(); ++k) {
            // Tap k meets the sample k steps back.
            baseband += lowPass[k] * shifted[(n + shifted.size() - k) % shifted.size()];
        }
        // The mark tone sits below the centre, the space tone above it.
        const std::complex<double> markTerm = baseband * std::polar(1.0, toneStep * t);
        const std::complex<double> spaceTerm = baseband * std::polar(1.0, -toneStep * t);
        const std::size_t slot = n % window;
        mark += markTerm - markTerms[slot];
        space += spaceTerm - spaceTerms[slot];
        markTerms[slot] = markTerm;
        spaceTerms[slot] = spaceTerm;

        if (n < delay) continue;
        const double markEnergy = std::norm(mark);
        const double spaceEnergy = std::norm(space);
        const double total = markEnergy + spaceEnergy;
        const std::size_t centre = n - delay;
        signal.level[centre] = static_cast<float>(total / windowSquared);
        if (total > kSilentEnergy * windowSquared) {
            signal.soft[centre] = static_cast<float>((markEnergy - spaceEnergy) / total);
        }
    }
    return signal;
}
