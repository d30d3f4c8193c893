#include "receive/tones/five_tone_measurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "receive/stages/level_crossing.h"
#include "receive/stages/sinusoid_fit.h"

namespace quorvel::receive::tones {

namespace {

// The middle of a tone, for its frequency: the blocks place its edges within about 5 ms.
constexpr double kEdgeMarginSeconds = 0.008;
// An edge between two tones is looked for this far either side of where the blocks put it,
// each fit reaching this far from it.
constexpr double kEdgeSearchSeconds = 0.008;
constexpr double kEdgeFitSeconds = 0.010;
// Where a tone meets silence, a fit of the tone costs nothing over the silence, so there the
// edge is where the power over a short window falls to half the tone's: a block carries a
// tone it holds only partly, so it is looked for farther out.
constexpr double kOuterEdgeSearchSeconds = 0.015;
constexpr double kPowerWindowSeconds = 0.004;

// Running sums over a stretch of samples for least-squares fits of one tone over any part of
// it in constant time.
class ToneSums {
public:
    ToneSums(const stages::SampleWindow& samples, std::int64_t first, std::int64_t last,
             double step)
        : m_first(first) {
        const auto count = static_cast<std::size_t>(std::max<std::int64_t>(last - first, 0));
        m_sums.assign(count + 1, {});
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i);
            const double c = std::cos(step * t), s = std::sin(step * t);
            const double x = samples.At(first + static_cast<std::int64_t>(i));
            const Sums& p = m_sums[i];
            m_sums[i + 1] = {p.cc + c * c, p.cs + c * s, p.ss + s * s,
                             p.xc + x * c, p.xs + x * s, p.xx + x * x};
        }
    }

    // What a fit over [from, to) leaves unexplained.
    double Residual(std::int64_t from, std::int64_t to) const {
        const Sums& a = m_sums[static_cast<std::size_t>(from - m_first)];
        const Sums& b = m_sums[static_cast<std::size_t>(to - m_first)];
        const double cc = b.cc - a.cc, cs = b.cs - a.cs, ss = b.ss - a.ss;
        const double xc = b.xc - a.xc, xs = b.xs - a.xs, xx = b.xx - a.xx;
        const double determinant = cc * ss - cs * cs;
        if (determinant <= 1e-12) return xx;
        const double p = (xc * ss - xs * cs) / determinant, q = (xs * cc - xc * cs) / determinant;
        return xx - (p * xc + q * xs);
    }

private:
    struct Sums {
        double cc = 0, cs = 0, ss = 0, xc = 0, xs = 0, xx = 0;
    };
    std::int64_t m_first;
    std::vector<Sums> m_sums;
};

// An edge as found: the stream position and its standard uncertainty, both in samples.
struct Edge {
    double position;
    double uncertainty;
};

// Where an edge is looked for sample by sample, it is placed to within a sample: the
// standard uncertainty of a uniform spread over one sample.
constexpr double kSampleStepVariance = 1.0 / 12.0;

// The sample at which the samples change from a tone of `before` rad/sample to one of `after`,
// looked for around `guess`. Its uncertainty: the edges whose fits leave no more than four
// noise samples' power more than the best one's lie within about 95 % of the likelihood's
// profile (a change of 4 in -2 ln L), the noise's power being what the best fits leave; half
// that width stands for the standard uncertainty.
Edge FindEdge(const stages::SampleWindow& samples, double guess, double before, double after,
              double rate) {
    const auto search = static_cast<std::int64_t>(kEdgeSearchSeconds * rate);
    const auto reach = static_cast<std::int64_t>(kEdgeFitSeconds * rate);
    const auto centre = static_cast<std::int64_t>(std::lround(guess));
    const std::int64_t first = centre - search - reach, last = centre + search + reach;
    const ToneSums earlier(samples, first, last, before), later(samples, first, last, after);
    std::vector<double> residuals;
    double best = guess, bestResidual = -1.0;
    for (std::int64_t edge = centre - search; edge <= centre + search; ++edge) {
        const double residual =
            earlier.Residual(edge - reach, edge) + later.Residual(edge, edge + reach);
        residuals.push_back(residual);
        if (bestResidual < 0.0 || residual < bestResidual) {
            bestResidual = residual;
            best = static_cast<double>(edge);
        }
    }
    // Two fits of two parameters each over 2 reach samples.
    const double noisePower = bestResidual / std::max(static_cast<double>(2 * reach - 4), 1.0);
    double width = 0.0;
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        if (residuals[i] - bestResidual <= 4.0 * noisePower) {
            width = std::max(width, std::fabs(static_cast<double>(centre - search) +
                                              static_cast<double>(i) - best));
        }
    }
    return {best, std::sqrt(0.25 * width * width + kSampleStepVariance)};
}

// Where a tone of `amplitude` in noise of `noisePower` per sample starts (`rising`) or ends,
// looked for around `guess`: the crossing of half its power (over the noise's) nearest to the
// guess. Its uncertainty: the spread of the windowed power there over the power's slope.
Edge FindOuterEdge(const stages::SampleWindow& samples, double guess, double amplitude,
                   double noisePower, bool rising, double rate) {
    const auto search = static_cast<std::int64_t>(kOuterEdgeSearchSeconds * rate);
    const auto half = static_cast<std::int64_t>(kPowerWindowSeconds * rate / 2.0);
    const auto centre = static_cast<std::int64_t>(std::lround(guess));
    const std::int64_t first = centre - search - half;
    std::vector<double> energy(static_cast<std::size_t>(2 * (search + half) + 2), 0.0);
    for (std::size_t i = 1; i < energy.size(); ++i) {
        const double x = samples.At(first + static_cast<std::int64_t>(i) - 1);
        energy[i] = energy[i - 1] + x * x;
    }
    const double threshold = 0.25 * amplitude * amplitude + noisePower;  // half of a^2 / 2
    auto excess = [&](std::int64_t n) {
        const auto i = static_cast<std::size_t>(n - first);
        return (energy[i + static_cast<std::size_t>(half)] -
                energy[i - static_cast<std::size_t>(half)]) /
                   static_cast<double>(2 * half) -
               threshold;
    };
    const std::optional<stages::LevelCrossing> crossing =
        stages::NearestCrossing(excess, centre - search, centre + search, guess, rising);
    const double best = crossing ? crossing->position : guess;
    const double slope = crossing ? crossing->slope : 0.0;
    // The mean of (s + w)^2 over the window, where the tone has half its power (s^2 = a^2/4
    // on average): variance (4 s^2 sigma^2 + 2 sigma^4) / M.
    const double window = static_cast<double>(2 * half);
    const double spread =
        std::sqrt((amplitude * amplitude * noisePower + 2.0 * noisePower * noisePower) / window);
    const double noiseMoves = slope > 0.0 ? spread / slope : static_cast<double>(search);
    return {best, std::sqrt(noiseMoves * noiseMoves + kSampleStepVariance)};
}

}  // namespace

messages::FiveToneMeasurement MeasureFiveToneCall(const stages::SampleWindow& samples,
                                                  double samplesPerSecond,
                                                  const std::array<ToneExtent, 5>& tones) {
    messages::FiveToneMeasurement measurement;
    const double margin = kEdgeMarginSeconds * samplesPerSecond;
    const double k = stages::kCoverageFactor;
    std::array<double, 5> steps{};
    std::array<double, 5> amplitudes{};
    std::array<double, 5> noisePowers{};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double nominal = tones[i].nominalHertz;
        stages::ToneEstimate estimate(nominal);
        estimate.AddStretch(tones[i].first + margin, tones[i].last - margin);
        const bool fitted = estimate.Fit(samples, samplesPerSecond);
        measurement.tones[i].hertz = fitted ? estimate.Hertz() : nominal;
        measurement.tones[i].hertzUncertainty = fitted ? k * estimate.HertzUncertainty() : 0.0;
        amplitudes[i] = estimate.Amplitude();
        noisePowers[i] = fitted ? estimate.NoisePower() : 0.0;
        steps[i] = 2.0 * std::numbers::pi * measurement.tones[i].hertz / samplesPerSecond;
    }
    std::array<Edge, 6> edges{};
    edges[0] = FindOuterEdge(samples, tones[0].first, amplitudes[0], noisePowers[0], true,
                             samplesPerSecond);
    for (std::size_t i = 1; i < tones.size(); ++i) {
        edges[i] = FindEdge(samples, 0.5 * (tones[i - 1].last + tones[i].first), steps[i - 1],
                            steps[i], samplesPerSecond);
    }
    edges[5] = FindOuterEdge(samples, tones[4].last, amplitudes[4], noisePowers[4], false,
                             samplesPerSecond);
    auto between = [&](const Edge& from, const Edge& to) {
        return std::pair{(to.position - from.position) / samplesPerSecond,
                         k * std::hypot(from.uncertainty, to.uncertainty) / samplesPerSecond};
    };
    for (std::size_t i = 0; i < tones.size(); ++i) {
        std::tie(measurement.tones[i].seconds, measurement.tones[i].secondsUncertainty) =
            between(edges[i], edges[i + 1]);
    }
    measurement.startSeconds = edges[0].position / samplesPerSecond;
    measurement.startUncertaintySeconds = k * edges[0].uncertainty / samplesPerSecond;
    measurement.endUncertaintySeconds = k * edges[5].uncertainty / samplesPerSecond;
    std::tie(measurement.sequenceSeconds, measurement.sequenceUncertaintySeconds) =
        between(edges[0], edges[5]);
    return measurement;
}

}  // namespace quorvel::receive::tones
