/*
 * Estimates a tone's frequency and amplitude from stretches of samples. FitSinusoid solves one
 * stretch for a given frequency; ToneEstimate::Fit calls it repeatedly to find the frequency with
 * the highest summed energy, then once more per stretch for the totals behind the amplitude and
 * noise figures. Stretches are added before Fit, which runs once per object, since its sums build
 * on the values already there.
 */
#include "receive/stages/sinusoid_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel::receive::stages {

SinusoidFit FitSinusoid(const SampleWindow& samples, std::int64_t first, std::int64_t last,
                        double step) {
    double cc = 0.0, cs = 0.0, ss = 0.0, xc = 0.0, xs = 0.0, total = 0.0;
    for (std::int64_t n = first; n < last; ++n) {
        const double t = static_cast<double>(n - first);
        const double c = std::cos(step * t), s = std::sin(step * t), x = samples.At(n);
        total += x * x;
        cc += c * c;
        cs += c * s;
        ss += s * s;
        xc += x * c;
        xs += x * s;
    }
    const double determinant = cc * ss - cs * cs;
    // An empty range, a single sample or a step of 0 gives a determinant of 0, as cosine and sine
    // cannot be told apart; the result is then all zeros, the total included.
    if (determinant <= 0.0) return {};
    const double a = (xc * ss - xs * cs) / determinant;
    const double b = (xs * cc - xc * cs) / determinant;
    return {a * xc + b * xs, std::hypot(a, b), total};
}

void ToneEstimate::AddStretch(double first, double last) {
    // Rounds inwards to whole samples: 10.2 to 14.9 becomes [11, 14), whose three samples are just
    // enough to be kept.
    const auto begin = static_cast<std::int64_t>(std::ceil(first));
    const auto end = static_cast<std::int64_t>(std::floor(last));
    if (end - begin >= 3) m_stretches.push_back({begin, end});
}

bool ToneEstimate::Fit(const SampleWindow& samples, double rate) {
    if (m_stretches.empty()) return false;
    auto energy = [&](double hertz) {
        double sum = 0.0;
        for (const Stretch& s : m_stretches) {
            sum +=
                FitSinusoid(samples, s.first, s.last, 2.0 * std::numbers::pi * hertz / rate).energy;
        }
        return sum;
    };
    // A coarse scan over +-3 % finds the peak, golden sections narrow it to a millihertz.
    double best = m_nominal, bestEnergy = -1.0;
    for (double f = 0.97 * m_nominal; f <= 1.03 * m_nominal; f += 0.002 * m_nominal) {
        const double e = energy(f);
        if (e > bestEnergy) {
            bestEnergy = e;
            best = f;
        }
    }
    // The peak is taken to lie within one scan step of the best hit. At 1000 Hz that is a bracket
    // of 4 Hz, which 18 rounds of shrinking to 0.618 bring below a millihertz.
    double low = best - 0.002 * m_nominal, high = best + 0.002 * m_nominal;
    constexpr double kGolden = 0.6180339887498949;
    while (high - low > 1e-3) {
        const double a = high - kGolden * (high - low), b = low + kGolden * (high - low);
        if (energy(a) < energy(b)) {
            low = a;
        } else {
            high = b;
        }
    }
    m_hertz = 0.5 * (low + high);
    double amplitude = 0.0;
    // The frequency's Fisher information grows with each stretch's spread of sample times
    // about its own middle (each stretch has a phase of its own): L (L^2 - 1) / 12.
    double spread = 0.0;
    for (const Stretch& s : m_stretches) {
        const auto length = static_cast<double>(s.last - s.first);
        const SinusoidFit fit =
            FitSinusoid(samples, s.first, s.last, 2.0 * std::numbers::pi * m_hertz / rate);
        // Weighted by length: 100 samples at 0.2 and 300 at 0.4 average to 0.35.
        amplitude += length * fit.amplitude;
        m_samples += length;
        spread += length * (length * length - 1.0) / 12.0;
        m_toneEnergy += fit.energy;
        m_restEnergy += fit.total - fit.energy;
    }
    m_amplitude = amplitude / m_samples;
    // var(w) = 2 sigma^2 / (A^2 spread), in radians per sample.
    const double radians =
        std::sqrt(2.0 * NoisePower() / std::max(m_amplitude * m_amplitude * spread, 1e-300));
    m_hertzUncertainty = radians * rate / (2.0 * std::numbers::pi);
    return true;
}

double ToneEstimate::NoiseDegreesOfFreedom() const {
    // One stretch of 3 samples leaves 3 - 2 - 1 = 0, so the floor of 1 keeps NoisePower from
    // dividing by zero.
    return std::max(m_samples - 2.0 * static_cast<double>(m_stretches.size()) - 1.0, 1.0);
}

double ToneEstimate::NoisePower() const { return m_restEnergy / NoiseDegreesOfFreedom(); }

// var(A) = 2 sigma^2 / N for a real sinusoid of known frequency over N samples.
double ToneEstimate::AmplitudeUncertainty() const {
    return std::sqrt(2.0 * NoisePower() / std::max(m_samples, 1.0));
}

}  // namespace quorvel::receive::stages
