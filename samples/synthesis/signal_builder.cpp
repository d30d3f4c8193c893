#include "samples/synthesis/signal_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "air/sample_format.h"

namespace quorvel::samples::synthesis {

std::size_t SignalBuilder::SamplesUntil(double seconds) const {
    return static_cast<std::size_t>(std::llround(seconds * air::kSamplesPerSecond));
}

double SignalBuilder::NextPhase(std::size_t sine, double hertz) {
    const double phase = m_phases[sine];
    // Exact 2 pi: the stressed and the newer signals sound at their nominal frequencies.
    m_phases[sine] = std::fmod(phase + 2.0 * std::numbers::pi * hertz / air::kSamplesPerSecond,
                               2.0 * std::numbers::pi);
    return phase;
}

void SignalBuilder::AppendSilence(double seconds) {
    m_seconds += seconds;
    m_samples.resize(SamplesUntil(m_seconds), 0.0);
}

void SignalBuilder::AppendTone(double hertz, double amplitude, double seconds) {
    AppendDoubleTone(hertz, amplitude, 0.0, 0.0, seconds);
}

void SignalBuilder::AppendDoubleTone(double lowerHertz, double lowerAmplitude, double upperHertz,
                                     double upperAmplitude, double seconds) {
    m_seconds += seconds;
    const std::size_t end = SamplesUntil(m_seconds);
    while (m_samples.size() < end) {
        m_samples.push_back(lowerAmplitude * std::sin(NextPhase(0, lowerHertz)) +
                            upperAmplitude * std::sin(NextPhase(1, upperHertz)));
        ++m_soundingSamples;
    }
}

void SignalBuilder::AppendFsk(const std::vector<int>& bits, double bitsPerSecond, double markHertz,
                              double markAmplitude, double spaceHertz, double spaceAmplitude) {
    if (bits.empty()) return;
    const double start = m_seconds;
    m_seconds += static_cast<double>(bits.size()) / bitsPerSecond;
    const std::size_t first = m_samples.size();
    const std::size_t end = SamplesUntil(m_seconds);
    for (std::size_t n = first; n < end; ++n) {
        // The bit whose time the sample falls in, measured from the start of the piece.
        const double t = static_cast<double>(n) / air::kSamplesPerSecond - start;
        const auto index =
            std::min(bits.size() - 1, static_cast<std::size_t>(std::max(0.0, t * bitsPerSecond)));
        const int bit = bits[index];
        const double hertz = bit == 0 ? spaceHertz : markHertz;
        const double phase = NextPhase(0, hertz);
        if (bit == 0 || bit == 1) {
            m_samples.push_back((bit == 0 ? spaceAmplitude : markAmplitude) * std::sin(phase));
            ++m_soundingSamples;
        } else {
            m_samples.push_back(0.0);
        }
    }
}

}  // namespace quorvel::samples::synthesis
