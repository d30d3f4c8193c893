#include "receive/fms/fms_measurement.h"

#include "receive/stages/sinusoid_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// A bit's edges are left out of a tone's measurement: there the tone changes.
constexpr double kEdgeBits = 0.25;
// The bit-sync ones count as heard where their level reaches this part of the preamble's.
constexpr double kHeardOneLevel = 0.5;
constexpr double kMaxSnrDb = 99.0;

double DecibelsOfAmplitude(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace

FmsMeasurement MeasureFmsTransmission(const SampleWindow& samples, const FskSoftSignal& signal,
                                      double samplesPerSecond, const FmsTransmissionSpan& span) {
    FmsMeasurement measurement;
    const double bit = span.timing.samplesPerBit;
    auto centre = [&](std::size_t j) {
        return span.timing.firstCentre +
               (static_cast<double>(j) - static_cast<double>(kFmsPreambleBits.size())) * bit;
    };
    std::vector<bool> ones(span.bits);
    for (std::size_t j = span.firstBit; j < span.bits; ++j)
        ones[j] = signal.soft.ValueAt(centre(j)) > 0.0f;

    // Bit rate: the line through the soft bit's zero crossings at every change of bit value.
    double sumU = 0.0, sumX = 0.0, sumUU = 0.0, sumUX = 0.0, count = 0.0;
    for (std::size_t j = span.firstBit; j + 1 < span.bits; ++j) {
        if (ones[j] == ones[j + 1]) continue;
        const auto from = static_cast<std::int64_t>(std::floor(centre(j)));
        const auto to = static_cast<std::int64_t>(std::ceil(centre(j + 1)));
        for (std::int64_t n = from; n < to; ++n) {
            const float a = signal.soft.At(n), b = signal.soft.At(n + 1);
            if ((a > 0.0f) != (b > 0.0f) && (a > 0.0f) == ones[j]) {
                const double x =
                    static_cast<double>(n) + static_cast<double>(a) / static_cast<double>(a - b);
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
    const double measuredBit =
        count >= 2.0 && spread > 0.0 ? (sumUX - sumU * sumX / count) / spread : bit;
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
    measurement.twistDb =
        DecibelsOfAmplitude(space.Amplitude() / std::max(mark.Amplitude(), 1e-12));
    const double amplitude = 0.5 * (mark.Amplitude() + space.Amplitude());
    measurement.levelDbfs = DecibelsOfAmplitude(amplitude);

    // SNR: what the fitted tones explain against what they leave. A stretch of n samples
    // with a fitted sinusoid (two parameters) leaves n - 2 samples' worth of noise, close
    // enough to n here.
    const double rest = mark.RestEnergy() + space.RestEnergy();
    const double tones = mark.ToneEnergy() + space.ToneEnergy();
    measurement.snrDb =
        rest > 0.0 ? std::min(kMaxSnrDb, 10.0 * std::log10(tones / rest)) : kMaxSnrDb;

    // Bit-sync ones: counted back from the last one before the frame sync.
    for (std::size_t k = kFmsBitSyncOnes; k-- > 0;) {
        const bool heard = signal.soft.ValueAt(centre(k)) > 0.0f &&
                           signal.level.ValueAt(centre(k)) >= kHeardOneLevel * span.preambleLevel;
        if (!heard) break;
        ++measurement.bitSyncOnes;
    }
    return measurement;
}
