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

// 20 / ln 10: decibels of an amplitude per relative change.
constexpr double kDecibelsPerNeper = 8.685889638065035;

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

    // Bit rate: the line through the soft bit's zero crossings at every change of bit value;
    // its uncertainty the slope's standard error from the crossings' scatter about the line.
    const std::vector<ZeroCrossing> crossings = ZeroCrossings(signal, span, ones);
    double sumU = 0.0, sumX = 0.0, sumUU = 0.0, sumUX = 0.0, count = 0.0;
    for (const ZeroCrossing& crossing : crossings) {
        sumU += crossing.bit;
        sumX += crossing.position;
        sumUU += crossing.bit * crossing.bit;
        sumUX += crossing.bit * crossing.position;
        count += 1.0;
    }
    const double spread = sumUU - sumU * sumU / std::max(count, 1.0);
    const bool lineFits = count >= 3.0 && spread > 0.0;
    const double measuredBit = lineFits ? (sumUX - sumU * sumX / count) / spread : bit;
    measurement.bitsPerSecond = samplesPerSecond / measuredBit;
    if (lineFits) {
        const double intercept = (sumX - measuredBit * sumU) / count;
        double scatter = 0.0;
        for (const ZeroCrossing& crossing : crossings) {
            const double off = crossing.position - intercept - measuredBit * crossing.bit;
            scatter += off * off;
        }
        const double slopeError = std::sqrt(scatter / (count - 2.0) / spread);
        measurement.uncertainty.bitsPerSecond =
            stages::kCoverageFactor * measurement.bitsPerSecond * slopeError / measuredBit;
    }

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

    // SNR: what the fitted tones explain against the noise they leave. Each parameter fitted
    // (a stretch's phase and amplitude, the frequency) takes one sample's worth of noise from
    // the rest into the tone: with stretches of a few bits that is some percent.
    auto noise = [](const stages::ToneEstimate& tone) {
        return tone.NoisePower() * tone.Samples();
    };
    auto fittedNoise = [](const stages::ToneEstimate& tone) {
        return tone.NoisePower() * (tone.Samples() - tone.NoiseDegreesOfFreedom());
    };
    const double rest = noise(mark) + noise(space);
    const double tones =
        mark.ToneEnergy() + space.ToneEnergy() - fittedNoise(mark) - fittedNoise(space);
    measurement.snrDb = rest > 0.0
                            ? std::min(kMaxSnrDb, 10.0 * std::log10(std::max(tones, 1e-300) / rest))
                            : kMaxSnrDb;

    // The uncertainties: each tone's from its fit, the level's and twist's from both
    // amplitudes', the SNR's from the spread of the energies over that many samples of
    // noise (relative variance 2/N for the noise, 4/(snr N) for the tones).
    const double coverage = stages::kCoverageFactor;
    messages::FmsUncertainty& u = measurement.uncertainty;
    u.markHertz = coverage * mark.HertzUncertainty();
    u.spaceHertz = coverage * space.HertzUncertainty();
    const double markRelative = mark.AmplitudeUncertainty() / std::max(mark.Amplitude(), 1e-12);
    const double spaceRelative = space.AmplitudeUncertainty() / std::max(space.Amplitude(), 1e-12);
    u.twistDb = coverage * kDecibelsPerNeper * std::hypot(markRelative, spaceRelative);
    u.levelDbfs = coverage * kDecibelsPerNeper * 0.5 *
                  std::hypot(mark.AmplitudeUncertainty(), space.AmplitudeUncertainty()) /
                  std::max(amplitude, 1e-12);
    const double noiseSamples = mark.NoiseDegreesOfFreedom() + space.NoiseDegreesOfFreedom();
    const double snr = std::pow(10.0, measurement.snrDb / 10.0);
    u.snrDb = coverage * 0.5 * kDecibelsPerNeper *
              std::sqrt(2.0 / noiseSamples + 4.0 / (snr * std::max(noiseSamples, 1.0)));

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
