#include "receive/fms/preamble_correlator.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace quorvel::receive::fms {

PreambleCorrelator::PreambleCorrelator(double samplesPerBit) : m_samplesPerBit(samplesPerBit) {
    const auto length = static_cast<std::size_t>(
        std::lround(samplesPerBit * static_cast<double>(air::kFmsPreambleBits.size())));
    m_template.resize(length);
    double phase = 0.0;
    double bitStart = 0.0;
    std::size_t bit = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double position = static_cast<double>(n);
        while (bit + 1 < air::kFmsPreambleBits.size() && position >= bitStart + samplesPerBit) {
            phase += 2.0 * std::numbers::pi *
                     (air::kFmsPreambleBits[bit] ? air::kFmsMarkHertz : air::kFmsSpaceHertz) /
                     air::kFmsBitsPerSecond;
            bitStart += samplesPerBit;
            ++bit;
        }
        const double hertz = air::kFmsPreambleBits[bit] ? air::kFmsMarkHertz : air::kFmsSpaceHertz;
        const double within = (position - bitStart) / (samplesPerBit * air::kFmsBitsPerSecond);
        m_template[n] = std::polar(1.0, -(phase + 2.0 * std::numbers::pi * hertz * within));
    }
}

double PreambleCorrelator::Match(const stages::SampleWindow& samples, double start,
                                 std::size_t firstBit) const {
    const auto skipped =
        static_cast<std::size_t>(std::lround(static_cast<double>(firstBit) * m_samplesPerBit));
    const std::int64_t first = std::lround(start) + static_cast<std::int64_t>(skipped);
    const std::size_t length = m_template.size() - skipped;
    if (first < samples.Begin() || first + static_cast<std::int64_t>(length) > samples.End())
        return 0.0;
    const std::span<const float> window = samples.Slice(first, length);
    std::complex<double> correlation;
    double sum = 0.0, squares = 0.0;
    for (std::size_t n = 0; n < length; ++n) {
        const double value = window[n];
        correlation += value * m_template[skipped + n];
        sum += value;
        squares += value * value;
    }
    const double count = static_cast<double>(length);
    // The window's energy about its mean, so that an offset of the recording does not count.
    const double energy = squares - sum * sum / count;
    if (energy <= 0.0) return 0.0;
    return std::abs(correlation) / std::sqrt(energy * count / 2.0);
}

}  // namespace quorvel::receive::fms
