#include "fms_measurement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// A bit's edges are left out of a tone's measurement: there the tone changes.
constexpr double kEdgeBits = 0.25;
// The bit-sync ones count as heard where their level reaches this part of the preamble's.
constexpr double kHeardOneLevel = 0.5;
constexpr double kMaxSnrDb = 99.0;

double DecibelsOfAmplitude(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

// Least-squares fit of a sinusoid a cos(wn) + b sin(wn) to samples [first, last): the energy
// it explains and its amplitude. Fitting the real sinusoid, not correlating with a complex
// one, keeps the tone's mirror image out of short stretches.
struct SinusoidFit {
    double energy = 0.0;
    double amplitude = 0.0;
    double total = 0.0;  // the stretch's whole energy
};
SinusoidFit FitSinusoid(const SampleWindow& samples, std::int64_t first, std::int64_t last, double step) {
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
    if (determinant <= 0.0) return {};
    const double a = (xc * ss - xs * cs) / determinant;
    const double b = (xs * cc - xc * cs) / determinant;
    return {a * xc + b * xs, std::hypot(a, b), total};
}

// One tone over all stretches of equal bits: the frequency that explains most of their
// energy together (each stretch with a phase of its own), and the mean amplitude.
class ToneEstimate {
public:
    explicit ToneEstimate(double nominal) : m_nominal(nominal) {}

    void AddStretch(double first, double last) {
        const auto begin = static_cast<std::int64_t>(std::ceil(first));
        const auto end = static_cast<std::int64_t>(std::floor(last));
        if (end - begin >= 3) m_stretches.push_back({begin, end});
    }

    // Fills in the frequency and amplitude; false when there was nothing to fit.
    bool Fit(const SampleWindow& samples, double rate) {
        if (m_stretches.empty()) return false;
        auto energy = [&](double hertz) {
            double sum = 0.0;
            for (const Stretch& s : m_stretches) {
                sum += FitSinusoid(samples, s.first, s.last, 2.0 * std::numbers::pi * hertz / rate).energy;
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
        double amplitude = 0.0, weights = 0.0;
        for (const Stretch& s : m_stretches) {
            const auto length = static_cast<double>(s.last - s.first);
            const SinusoidFit fit = FitSinusoid(samples, s.first, s.last, 2.0 * std::numbers::pi * m_hertz / rate);
            amplitude += length * fit.amplitude;
            weights += length;
            m_toneEnergy += fit.energy;
            m_restEnergy += fit.total - fit.energy;
        }
        m_amplitude = amplitude / weights;
        return true;
    }

    double Hertz() const { return m_hertz; }
    double Amplitude() const { return m_amplitude; }
    // Energy the fitted tone explains in its stretches, and what it leaves.
    double ToneEnergy() const { return m_toneEnergy; }
    double RestEnergy() const { return m_restEnergy; }

private:
    struct Stretch {
        std::int64_t first, last;
    };
    double m_nominal;
    std::vector<Stretch> m_stretches;
    double m_hertz = 0.0;
    double m_amplitude = 0.0;
    double m_toneEnergy = 0.0, m_restEnergy = 0.0;
};

}  // namespace

FmsMeasurement MeasureFmsTransmission(const SampleWindow& samples, const FskSoftSignal& signal,
                                      double samplesPerSecond, const FmsTransmissionSpan& span) {
    FmsMeasurement measurement;
    const double bit = span.timing.samplesPerBit;
    auto centre = [&](std::size_t j) {
        return span.timing.firstCentre + (static_cast<double>(j) - static_cast<double>(kFmsPreambleBits.size())) * bit;
    };
    std::vector<bool> ones(span.bits);
    for (std::size_t j = span.firstBit; j < span.bits; ++j) ones[j] = signal.soft.ValueAt(centre(j)) > 0.0f;

    // Bit rate: the line through the soft bit's zero crossings at every change of bit value.
    double sumU = 0.0, sumX = 0.0, sumUU = 0.0, sumUX = 0.0, count = 0.0;
    for (std::size_t j = span.firstBit; j + 1 < span.bits; ++j) {
        if (ones[j] == ones[j + 1]) continue;
        const auto from = static_cast<std::int64_t>(std::floor(centre(j)));
        const auto to = static_cast<std::int64_t>(std::ceil(centre(j + 1)));
        for (std::int64_t n = from; n < to; ++n) {
            const float a = signal.soft.At(n), b = signal.soft.At(n + 1);
            if ((a > 0.0f) != (b > 0.0f) && (a > 0.0f) == ones[j]) {
                const double x = static_cast<double>(n) + static_cast<double>(a) / static_cast<double>(a - b);
                const double u = static_cast<double>(j) + 0.5;
                sumU += u;
                sumX += x;
                sumUU += u * u;
                sumUX += u * x;
                count += 1.0;
                break;
            }
        }
    }
    const double spread = sumUU - sumU * sumU / std::max(count, 1.0);
    const double measuredBit = count >= 2.0 && spread > 0.0 ? (sumUX - sumU * sumX / count) / spread : bit;
    measurement.bitsPerSecond = samplesPerSecond / measuredBit;

    // Tones: every stretch of two or more equal bits, without the edges.
    ToneEstimate mark{kFmsMarkHertz}, space{kFmsSpaceHertz};
    for (std::size_t first = span.firstBit; first < span.bits;) {
        std::size_t last = first;
        while (last + 1 < span.bits && ones[last + 1] == ones[first]) ++last;
        if (last > first) {
            const double from = centre(first) - (0.5 - kEdgeBits) * bit;
            const double to = centre(last) + (0.5 - kEdgeBits) * bit;
            (ones[first] ? mark : space).AddStretch(from, to);
        }
        first = last + 1;
    }
    mark.Fit(samples, samplesPerSecond);
    space.Fit(samples, samplesPerSecond);
    measurement.markHertz = mark.Hertz();
    measurement.spaceHertz = space.Hertz();
    measurement.twistDb = DecibelsOfAmplitude(space.Amplitude() / std::max(mark.Amplitude(), 1e-12));
    const double amplitude = 0.5 * (mark.Amplitude() + space.Amplitude());
    measurement.levelDbfs = DecibelsOfAmplitude(amplitude);

    // SNR: what the fitted tones explain against what they leave. A stretch of n samples
    // with a fitted sinusoid (two parameters) leaves n - 2 samples' worth of noise, close
    // enough to n here.
    const double rest = mark.RestEnergy() + space.RestEnergy();
    const double tones = mark.ToneEnergy() + space.ToneEnergy();
    measurement.snrDb = rest > 0.0 ? std::min(kMaxSnrDb, 10.0 * std::log10(tones / rest)) : kMaxSnrDb;

    // Bit-sync ones: counted back from the last one before the frame sync.
    for (std::size_t k = kFmsBitSyncOnes; k-- > 0;) {
        const bool heard = signal.soft.ValueAt(centre(k)) > 0.0f &&
                           signal.level.ValueAt(centre(k)) >= kHeardOneLevel * span.preambleLevel;
        if (!heard) break;
        ++measurement.bitSyncOnes;
    }
    return measurement;
}
