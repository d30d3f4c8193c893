#include "receive/tones/siren_measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

#include "receive/stages/level_crossing.h"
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

// 20 / ln 10: decibels of an amplitude per relative change.
constexpr double kDecibelsPerNeper = 8.685889638065035;

double DecibelsOfAmplitude(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

// One tone fitted over stretches of [first, last); empty when nothing could be fitted.
std::optional<stages::ToneEstimate> FitTone(const stages::SampleWindow& samples,
                                            double samplesPerSecond, double nominal, double first,
                                            double last) {
    stages::ToneEstimate estimate(nominal);
    const double stretch = kStretchSeconds * samplesPerSecond;
    if (last - first < stretch) {
        estimate.AddStretch(first, last);
    } else {
        for (double from = first; from + stretch <= last; from += stretch)
            estimate.AddStretch(from, from + stretch);
    }
    if (!estimate.Fit(samples, samplesPerSecond)) return std::nullopt;
    return estimate;
}

// A tone's figures from its fit, the noise being `noisePower` where the fit's rest holds the
// other tone as well. The other tone's leakage moves the frequency as noise of its power
// would, so the frequency's uncertainty is the fit's own; the level's, which the leakage
// hardly moves, scales with the noise's amplitude alone.
messages::SirenToneFigures ToneFigures(const std::optional<stages::ToneEstimate>& estimate,
                                       double nominal, double noisePower, double& amplitude) {
    amplitude = estimate ? estimate->Amplitude() : 0.0;
    if (!estimate) return {nominal, DecibelsOfAmplitude(0.0)};
    const double scale = std::sqrt(noisePower / std::max(estimate->NoisePower(), 1e-300));
    const double k = stages::kCoverageFactor;
    return {estimate->Hertz(), DecibelsOfAmplitude(amplitude), k * estimate->HertzUncertainty(),
            k * scale * kDecibelsPerNeper * estimate->AmplitudeUncertainty() /
                std::max(amplitude, 1e-12)};
}

// The crossing of half of `amplitude` by the envelope of a tone of `hertz` nearest to `guess`,
// rising or falling, or a negative position where there is none; its uncertainty that of the
// envelope in white noise of `noisePower` over the envelope's slope there.
DoubleToneEdge HalfAmplitudeCrossing(const stages::SampleWindow& samples, double samplesPerSecond,
                                     double hertz, double amplitude, double noisePower,
                                     std::int64_t from, std::int64_t to, double guess,
                                     bool rising) {
    const auto length = static_cast<std::size_t>(std::lround(kEnvelopeSeconds * samplesPerSecond));
    const auto half = static_cast<std::int64_t>(length / 2);
    const double step = 2.0 * std::numbers::pi * hertz / samplesPerSecond;
    std::vector<std::complex<double>> weights(length);
    double sum = 0.0, squares = 0.0;
    for (std::size_t k = 0; k < length; ++k) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) /
                                              static_cast<double>(length));
        weights[k] = std::polar(w, -step * static_cast<double>(k));
        sum += w;
        squares += w * w;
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
    const std::optional<stages::LevelCrossing> crossing =
        stages::NearestCrossing(excess, from, to - 1, guess, rising);
    const double best = crossing ? crossing->position : -1.0;
    const double slope = crossing ? crossing->slope : 0.0;
    // The noise along the tone's phasor: half its power through the weights.
    const double spread = std::sqrt(0.5 * noisePower * squares);
    const double uncertainty = slope > 0.0 ? stages::kCoverageFactor * spread / slope : 0.0;
    return {best, uncertainty};
}

}  // namespace

DoubleToneFit FitDoubleTone(const stages::SampleWindow& samples, double samplesPerSecond,
                            const air::SirenKind& kind, double first, double last) {
    DoubleToneFit fit;
    const auto base = FitTone(samples, samplesPerSecond, air::kSirenBaseHertz, first, last);
    const auto upper = FitTone(samples, samplesPerSecond, kind.upperHertz, first, last);
    // Each tone's fit leaves the other tone with the noise: the power of the other tone's
    // sine (a^2 / 2) is taken out again.
    auto noiseBeside = [](const std::optional<stages::ToneEstimate>& tone,
                          const std::optional<stages::ToneEstimate>& other) {
        if (!tone) return 0.0;
        const double otherAmplitude = other ? other->Amplitude() : 0.0;
        return tone->NoisePower() - 0.5 * otherAmplitude * otherAmplitude;
    };
    fit.noisePower = std::max(0.0, 0.5 * (noiseBeside(base, upper) + noiseBeside(upper, base)));
    fit.base = ToneFigures(base, air::kSirenBaseHertz, fit.noisePower, fit.baseAmplitude);
    fit.upper = ToneFigures(upper, kind.upperHertz, fit.noisePower, fit.upperAmplitude);
    return fit;
}

DoubleToneEdge FindDoubleToneEdge(const stages::SampleWindow& samples, double samplesPerSecond,
                                  const DoubleToneFit& fit, double from, double to, double guess,
                                  bool rising) {
    const auto begin = static_cast<std::int64_t>(std::ceil(std::max(from, 0.0)));
    const auto end = static_cast<std::int64_t>(std::floor(to));
    const DoubleToneEdge base =
        HalfAmplitudeCrossing(samples, samplesPerSecond, fit.base.hertz, fit.baseAmplitude,
                              fit.noisePower, begin, end, guess, rising);
    const DoubleToneEdge upper =
        HalfAmplitudeCrossing(samples, samplesPerSecond, fit.upper.hertz, fit.upperAmplitude,
                              fit.noisePower, begin, end, guess, rising);
    if (base.position < 0.0 && upper.position < 0.0) return {guess, 0.0};
    if (base.position < 0.0) return upper;
    if (upper.position < 0.0) return base;
    const bool baseDecides =
        rising ? base.position >= upper.position : base.position <= upper.position;
    return baseDecides ? base : upper;
}

}  // namespace quorvel::receive::tones
