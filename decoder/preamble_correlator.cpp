#include "preamble_correlator.h"

#include <cmath>
#include <numbers>

#include "fsk_discriminator.h"

PreambleCorrelator::PreambleCorrelator(const DecoderAudio& audio, double samplesPerBit)
    : m_samples(audio.samples) {
    const auto length = static_cast<std::size_t>(
        std::lround(samplesPerBit * static_cast<double>(kFmsPreambleBits.size())));
    m_template.resize(length);
    double phase = 0.0;
    double bitStart = 0.0;
    std::size_t bit = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double position = static_cast<double>(n);
        while (bit + 1 < kFmsPreambleBits.size() && position >= bitStart + samplesPerBit) {
            phase += 2.0 * std::numbers::pi * (kFmsPreambleBits[bit] ? kFmsMarkHertz : kFmsSpaceHertz) /
                     kFmsBitsPerSecond;
            bitStart += samplesPerBit;
            ++bit;
        }
        const double hertz = kFmsPreambleBits[bit] ? kFmsMarkHertz : kFmsSpaceHertz;
        const double within = (position - bitStart) / (samplesPerBit * kFmsBitsPerSecond);
        m_template[n] = std::polar(1.0, -(phase + 2.0 * std::numbers::pi * hertz * within));
    }
    m_sum.assign(m_samples.size() + 1, 0.0);
    m_sumSquares.assign(m_samples.size() + 1, 0.0);
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        m_sum[i + 1] = m_sum[i] + m_samples[i];
        m_sumSquares[i + 1] = m_sumSquares[i] + static_cast<double>(m_samples[i]) * m_samples[i];
    }
}

double PreambleCorrelator::Match(double start) const {
    const long first = std::lround(start);
    const std::size_t length = m_template.size();
    if (first < 0 || static_cast<std::size_t>(first) + length > m_samples.size()) return 0.0;
    const auto begin = static_cast<std::size_t>(first);
    std::complex<double> correlation;
    for (std::size_t n = 0; n < length; ++n) correlation += static_cast<double>(m_samples[begin + n]) * m_template[n];
    const double count = static_cast<double>(length);
    const double sum = m_sum[begin + length] - m_sum[begin];
    // The window's energy about its mean, so that an offset of the recording does not count.
    const double energy = m_sumSquares[begin + length] - m_sumSquares[begin] - sum * sum / count;
    if (energy <= 0.0) return 0.0;
    return std::abs(correlation) / std::sqrt(energy * count / 2.0);
}
