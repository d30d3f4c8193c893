#include "receive/tones/five_tone_measurement.h"

#include <cmath>
#include <numbers>
#include <vector>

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

// The sample at which the samples change from a tone of `before` rad/sample to one of `after`,
// looked for around `guess`.
double FindEdge(const stages::SampleWindow& samples, double guess, double before, double after,
                double rate) {
    const auto search = static_cast<std::int64_t>(kEdgeSearchSeconds * rate);
    const auto reach = static_cast<std::int64_t>(kEdgeFitSeconds * rate);
    const auto centre = static_cast<std::int64_t>(std::lround(guess));
    const std::int64_t first = centre - search - reach, last = centre + search + reach;
    const ToneSums earlier(samples, first, last, before), later(samples, first, last, after);
    double best = guess, bestResidual = -1.0;
    for (std::int64_t edge = centre - search; edge <= centre + search; ++edge) {
        const double residual =
            earlier.Residual(edge - reach, edge) + later.Residual(edge, edge + reach);
        if (bestResidual < 0.0 || residual < bestResidual) {
            bestResidual = residual;
            best = static_cast<double>(edge);
        }
    }
    return best;
}

// Where a tone of `amplitude` starts (`rising`) or ends, looked for around `guess`: the
// crossing of half its power nearest to the guess.
double FindOuterEdge(const stages::SampleWindow& samples, double guess, double amplitude,
                     bool rising, double rate) {
    const auto search = static_cast<std::int64_t>(kOuterEdgeSearchSeconds * rate);
    const auto half = static_cast<std::int64_t>(kPowerWindowSeconds * rate / 2.0);
    const auto centre = static_cast<std::int64_t>(std::lround(guess));
    const std::int64_t first = centre - search - half;
    std::vector<double> energy(static_cast<std::size_t>(2 * (search + half) + 2), 0.0);
    for (std::size_t i = 1; i < energy.size(); ++i) {
        const double x = samples.At(first + static_cast<std::int64_t>(i) - 1);
        energy[i] = energy[i - 1] + x * x;
    }
    const double threshold = 0.25 * amplitude * amplitude;  // half of a^2 / 2
    auto excess = [&](std::int64_t n) {
        const auto i = static_cast<std::size_t>(n - first);
        return (energy[i + static_cast<std::size_t>(half)] -
                energy[i - static_cast<std::size_t>(half)]) /
                   static_cast<double>(2 * half) -
               threshold;
    };
    double best = guess;
    double bestDistance = -1.0;
    for (std::int64_t n = centre - search; n < centre + search; ++n) {
        const double a = excess(n), b = excess(n + 1);
        if ((rising && a < 0.0 && b >= 0.0) || (!rising && a >= 0.0 && b < 0.0)) {
            const double edge = static_cast<double>(n) + a / (a - b);
            const double distance = std::fabs(edge - guess);
            if (bestDistance < 0.0 || distance < bestDistance) {
                bestDistance = distance;
                best = edge;
            }
        }
    }
    return best;
}

}  // namespace

messages::FiveToneMeasurement MeasureFiveToneCall(const stages::SampleWindow& samples,
                                                  double samplesPerSecond,
                                                  const std::array<ToneExtent, 5>& tones) {
    messages::FiveToneMeasurement measurement;
    const double margin = kEdgeMarginSeconds * samplesPerSecond;
    std::array<double, 5> steps{};
    std::array<double, 5> amplitudes{};
    for (std::size_t i = 0; i < tones.size(); ++i) {
        const double nominal = tones[i].nominalHertz;
        stages::ToneEstimate estimate(nominal);
        estimate.AddStretch(tones[i].first + margin, tones[i].last - margin);
        const bool fitted = estimate.Fit(samples, samplesPerSecond);
        measurement.tones[i].hertz = fitted ? estimate.Hertz() : nominal;
        amplitudes[i] = estimate.Amplitude();
        steps[i] = 2.0 * std::numbers::pi * measurement.tones[i].hertz / samplesPerSecond;
    }
    std::array<double, 6> edges{};
    edges[0] = FindOuterEdge(samples, tones[0].first, amplitudes[0], true, samplesPerSecond);
    for (std::size_t i = 1; i < tones.size(); ++i) {
        edges[i] = FindEdge(samples, 0.5 * (tones[i - 1].last + tones[i].first), steps[i - 1],
                            steps[i], samplesPerSecond);
    }
    edges[5] = FindOuterEdge(samples, tones[4].last, amplitudes[4], false, samplesPerSecond);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        measurement.tones[i].seconds = (edges[i + 1] - edges[i]) / samplesPerSecond;
    }
    measurement.startSeconds = edges[0] / samplesPerSecond;
    measurement.sequenceSeconds = (edges[5] - edges[0]) / samplesPerSecond;
    return measurement;
}

}  // namespace quorvel::receive::tones
