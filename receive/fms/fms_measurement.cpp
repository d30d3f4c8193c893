#include "receive/fms/fms_measurement.h"

#include "receive/stages/sinusoid_fit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace quorvel::receive::fms {

namespace {

// A bit's edges are left out of a tone's measurement: there the tone changes.
constexpr double kEdgeBits = 0.25;
// The bit-sync ones count as heard where their level reaches this part of the preamble's.
constexpr double kHeardOneLevel = 0.5;
constexpr double kMaxSnrDb = 99.0;
// A report's spectrum: both tones with room for a sender a few percent off, at a step finer
// than the tones' tolerance.
constexpr double kSpectrumFirstHertz = 900.0;
constexpr double kSpectrumLastHertz = 2100.0;
constexpr double kSpectrumStepHertz = 5.0;
// 16 bits give a resolution of about 150 Hz: each tone's lobe stands apart from the other's.
constexpr double kSpectrumSegmentBits = 16.0;

double DecibelsOfAmplitude(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

// The centre of bit `j` of the transmission, counted from the first preamble bit.
double BitCentre(const FmsTransmissionSpan& span, std::size_t j) {
    return span.timing.firstCentre +
           (static_cast<double>(j) - static_cast<double>(air::kFmsPreambleBits.size())) *
               span.timing.samplesPerBit;
}

std::vector<bool> HeardOnes(const FskSoftSignal& signal, const FmsTransmissionSpan& span) {
    std::vector<bool> ones(span.bits);
    for (std::size_t j = span.firstBit; j < span.bits; ++j)
        ones[j] = signal.soft.ValueAt(BitCentre(span, j)) > 0.0f;
    return ones;
}

// Where the soft bit crosses zero at a change of bit value: `bit` is the bit number of the
// edge (j + 0.5 between bits j and j + 1), `position` the stream position of the crossing.
struct ZeroCrossing {
    double bit;
    double position;
};
std::vector<ZeroCrossing> ZeroCrossings(const FskSoftSignal& signal,
                                        const FmsTransmissionSpan& span,
                                        const std::vector<bool>& ones) {
    std::vector<ZeroCrossing> crossings;
    for (std::size_t j = span.firstBit; j + 1 < span.bits; ++j) {
        if (ones[j] == ones[j + 1]) continue;
        const auto from = static_cast<std::int64_t>(std::floor(BitCentre(span, j)));
        const auto to = static_cast<std::int64_t>(std::ceil(BitCentre(span, j + 1)));
        for (std::int64_t n = from; n < to; ++n) {
            const float a = signal.soft.At(n), b = signal.soft.At(n + 1);
            if ((a > 0.0f) != (b > 0.0f) && (a > 0.0f) == ones[j]) {
                crossings.push_back(
                    {static_cast<double>(j) + 0.5,
                     static_cast<double>(n) + static_cast<double>(a) / static_cast<double>(a - b)});
                break;
            }
        }
    }
    return crossings;
}

}  // namespace

messages::FmsMeasurement MeasureFmsTransmission(const stages::SampleWindow& samples,
                                                const FskSoftSignal& signal,
                                                double samplesPerSecond,
                                                const FmsTransmissionSpan& span) {
    messages::FmsMeasurement measurement;
    const double bit = span.timing.samplesPerBit;
    auto centre = [&](std::size_t j) { return BitCentre(span, j); };
    const std::vector<bool> ones = HeardOnes(signal, span);

    // Bit rate: the line through the soft bit's zero crossings at every change of bit value.
    double sumU = 0.0, sumX = 0.0, sumUU = 0.0, sumUX = 0.0, count = 0.0;
    for (const ZeroCrossing& crossing : ZeroCrossings(signal, span, ones)) {
        sumU += crossing.bit;
        sumX += crossing.position;
        sumUU += crossing.bit * crossing.bit;
        sumUX += crossing.bit * crossing.position;
        count += 1.0;
    }
    const double spread = sumUU - sumU * sumU / std::max(count, 1.0);
    const double measuredBit =
        count >= 2.0 && spread > 0.0 ? (sumUX - sumU * sumX / count) / spread : bit;
    measurement.bitsPerSecond = samplesPerSecond / measuredBit;

    // Tones: every stretch of two or more equal bits, without the edges.
    stages::ToneEstimate mark{air::kFmsMarkHertz}, space{air::kFmsSpaceHertz};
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
    for (std::size_t k = air::kFmsBitSyncOnes; k-- > 0;) {
        const bool heard = signal.soft.ValueAt(centre(k)) > 0.0f &&
                           signal.level.ValueAt(centre(k)) >= kHeardOneLevel * span.preambleLevel;
        if (!heard) break;
        ++measurement.bitSyncOnes;
    }
    return measurement;
}

messages::FmsPlotData PlotFmsTransmission(const stages::SampleWindow& samples,
                                          const FskSoftSignal& signal, double samplesPerSecond,
                                          const FmsTransmissionSpan& span) {
    messages::FmsPlotData plots;
    if (span.bits <= span.firstBit) return plots;
    const double bit = span.timing.samplesPerBit;

    // Spectrum: the mean power of Hann-windowed segments of kSpectrumSegmentBits bits that
    // overlap by half, over every bit heard (one segment of all of them when there are fewer),
    // each frequency's phasor turned on sample by sample. A single window over a whole text
    // would resolve the keying's random fine structure, which says nothing of the sender; the
    // mean over segments shows the spectrum's shape. The window's mean (0.5) is divided out,
    // so that a steady sine reads its own amplitude.
    const auto first =
        static_cast<std::int64_t>(std::ceil(BitCentre(span, span.firstBit) - 0.5 * bit));
    const auto last =
        static_cast<std::int64_t>(std::floor(BitCentre(span, span.bits - 1) + 0.5 * bit));
    const auto length = std::max<std::int64_t>(
        std::min<std::int64_t>(last - first, std::llround(kSpectrumSegmentBits * bit)), 1);
    const std::int64_t hop = std::max<std::int64_t>(length / 2, 1);
    plots.spectrumFirstHertz = kSpectrumFirstHertz;
    plots.spectrumStepHertz = kSpectrumStepHertz;
    std::vector<double> window(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                         static_cast<double>(length));
    }
    for (double hertz = kSpectrumFirstHertz; hertz <= kSpectrumLastHertz + 1e-9;
         hertz += kSpectrumStepHertz) {
        const std::complex<double> turn =
            std::polar(1.0, -2.0 * std::numbers::pi * hertz / samplesPerSecond);
        double power = 0.0;
        int segments = 0;
        for (std::int64_t start = first; start + length <= std::max(last, first + length);
             start += hop, ++segments) {
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (std::size_t i = 0; i < window.size(); ++i) {
                sum += phasor * (window[i] * samples.At(start + static_cast<std::int64_t>(i)));
                phasor *= turn;
            }
            power += std::norm(2.0 * sum / (0.5 * static_cast<double>(length)));
        }
        const double amplitude = std::sqrt(power / std::max(segments, 1));
        plots.spectrumDbfs.push_back(static_cast<float>(DecibelsOfAmplitude(amplitude)));
    }

    // Eye: traces spread evenly over the bits heard.
    const std::size_t heard = span.bits - span.firstBit;
    const std::size_t stride =
        (heard + messages::FmsPlotData::kMaxEyeTraces - 1) / messages::FmsPlotData::kMaxEyeTraces;
    constexpr double kHalfPoints = (messages::FmsPlotData::kEyePoints - 1) / 2.0;
    for (std::size_t j = span.firstBit; j < span.bits; j += stride) {
        for (std::size_t p = 0; p < messages::FmsPlotData::kEyePoints; ++p) {
            const double at =
                BitCentre(span, j) + (static_cast<double>(p) - kHalfPoints) / kHalfPoints * bit;
            plots.eyeTraces.push_back(signal.soft.ValueAt(at));
        }
    }

    // Bit timing against a clock at the nominal rate, placed through the crossings' mean.
    const std::vector<ZeroCrossing> crossings =
        ZeroCrossings(signal, span, HeardOnes(signal, span));
    const double nominalBit = samplesPerSecond / air::kFmsBitsPerSecond;
    double intercept = 0.0;
    for (const ZeroCrossing& crossing : crossings)
        intercept += crossing.position - crossing.bit * nominalBit;
    intercept /= static_cast<double>(std::max<std::size_t>(crossings.size(), 1));
    for (const ZeroCrossing& crossing : crossings) {
        const double offset = crossing.position - intercept - crossing.bit * nominalBit;
        plots.crossings.push_back({static_cast<float>(crossing.bit),
                                   static_cast<float>(1e6 * offset / samplesPerSecond)});
    }
    return plots;
}

}  // namespace quorvel::receive::fms
