#include "receive/tones/siren_measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "receive/stages/sinusoid_fit.h"

namespace quorvel::receive::tones {

namespace {

// The fit takes stretches this long: short enough that the fit's main lobe (5 Hz either side)
// is wider than the steps of its coarse scan, so that the scan cannot miss the peak.
constexpr double kStretchSeconds = 0.2;
// The envelope of a tone, for its edges: a Hann window of 20 ms, whose main lobe (100 Hz
// either side) keeps the other tone of the pair (150 Hz away at the least) and a five-tone
// call's tones out.
constexpr double kEnvelopeSeconds = 0.020;

double DecibelsOfAmplitude(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

messages::SirenToneFigures FitTone(const stages::SampleWindow& samples, double samplesPerSecond,
                                   double nominal, double first, double last, double& amplitude) {
    stages::ToneEstimate estimate(nominal);
    const double stretch = kStretchSeconds * samplesPerSecond;
    if (last - first < stretch) {
        estimate.AddStretch(first, last);
    } else {
        for (double from = first; from + stretch <= last; from += stretch)
            estimate.AddStretch(from, from + stretch);
    }
    if (!estimate.Fit(samples, samplesPerSecond)) {
        amplitude = 0.0;
        return {nominal, DecibelsOfAmplitude(0.0)};
    }
    amplitude = estimate.Amplitude();
    return {estimate.Hertz(), DecibelsOfAmplitude(amplitude)};
}

// The crossing of half of `amplitude` by the envelope of a tone of `hertz` nearest to `guess`,
// rising or falling, or a negative value where there is none.
double HalfAmplitudeCrossing(const stages::SampleWindow& samples, double samplesPerSecond,
                             double hertz, double amplitude, std::int64_t from, std::int64_t to,
                             double guess, bool rising) {
    const auto length = static_cast<std::size_t>(std::lround(kEnvelopeSeconds * samplesPerSecond));
    const auto half = static_cast<std::int64_t>(length / 2);
    const double step = 2.0 * std::numbers::pi * hertz / samplesPerSecond;
    std::vector<std::complex<double>> weights(length);
    double sum = 0.0;
    for (std::size_t k = 0; k < length; ++k) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) /
                                              static_cast<double>(length));
        weights[k] = std::polar(w, -step * static_cast<double>(k));
        sum += w;
    }
    // A steady tone of amplitude a gives a sum of a/2 of the weights.
    const double threshold = 0.5 * amplitude * 0.5 * sum;
    auto excess = [&](std::int64_t n) {
        std::complex<double> acc;
        for (std::size_t k = 0; k < length; ++k)
            acc += weights[k] *
                   static_cast<double>(samples.At(n - half + static_cast<std::int64_t>(k)));
        return std::abs(acc) - threshold;
    };
    double best = -1.0, bestDistance = -1.0;
    double previous = excess(from);
    for (std::int64_t n = from; n + 1 < to; ++n) {
        const double next = excess(n + 1);
        if ((rising && previous < 0.0 && next >= 0.0) ||
            (!rising && previous >= 0.0 && next < 0.0)) {
            const double edge = static_cast<double>(n) + previous / (previous - next);
            const double distance = std::fabs(edge - guess);
            if (bestDistance < 0.0 || distance < bestDistance) {
                bestDistance = distance;
                best = edge;
            }
        }
        previous = next;
    }
    return best;
}

}  // namespace

DoubleToneFit FitDoubleTone(const stages::SampleWindow& samples, double samplesPerSecond,
                            const air::SirenKind& kind, double first, double last) {
    DoubleToneFit fit;
    fit.base =
        FitTone(samples, samplesPerSecond, air::kSirenBaseHertz, first, last, fit.baseAmplitude);
    fit.upper =
        FitTone(samples, samplesPerSecond, kind.upperHertz, first, last, fit.upperAmplitude);
    return fit;
}

double FindDoubleToneEdge(const stages::SampleWindow& samples, double samplesPerSecond,
                          const DoubleToneFit& fit, double from, double to, double guess,
                          bool rising) {
    const auto begin = static_cast<std::int64_t>(std::ceil(std::max(from, 0.0)));
    const auto end = static_cast<std::int64_t>(std::floor(to));
    const double base = HalfAmplitudeCrossing(samples, samplesPerSecond, fit.base.hertz,
                                              fit.baseAmplitude, begin, end, guess, rising);
    const double upper = HalfAmplitudeCrossing(samples, samplesPerSecond, fit.upper.hertz,
                                               fit.upperAmplitude, begin, end, guess, rising);
    if (base < 0.0 && upper < 0.0) return guess;
    if (base < 0.0) return upper;
    if (upper < 0.0) return base;
    return rising ? std::max(base, upper) : std::min(base, upper);
}

}  // namespace quorvel::receive::tones
