#include "tone_block_classifier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBlockSeconds = 0.020;
constexpr double kHopSeconds = 0.005;
// A block carries a tone when the tone holds at least this share of the block's energy and
// is this many times stronger than any other tone of the set.
constexpr double kMinToneShare = 0.05;
constexpr double kMinDominance = 6.0;

}  // namespace

ToneBlockClassifier::ToneBlockClassifier(double samplesPerSecond)
    : m_window(static_cast<std::size_t>(std::lround(kBlockSeconds * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_blockSeconds(static_cast<double>(m_window.size()) / samplesPerSecond),
      m_hopSeconds(static_cast<double>(m_hopSamples) / samplesPerSecond) {
    double windowSum = 0.0, windowSquares = 0.0;
    for (std::size_t i = 0; i < m_window.size(); ++i) {
        m_window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                              static_cast<double>(m_window.size())));
        windowSum += m_window[i];
        windowSquares += static_cast<double>(m_window[i]) * m_window[i];
    }
    // A pure tone on a bin gives |X|^2 = (a/2 sum w)^2 against a block energy a^2/2 sum w^2.
    m_shareScale = 2.0 * windowSquares / (windowSum * windowSum);
    for (std::size_t tone = 0; tone < kZvei1ToneHertz.size(); ++tone) {
        for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
            const double hertz = kZvei1ToneHertz[tone] * kPanelToneFrequencyFactor * kFrequencyOffsets[o];
            m_coefficients[tone * kFrequencyOffsets.size() + o] =
                static_cast<float>(2.0 * std::cos(2.0 * std::numbers::pi * hertz / samplesPerSecond));
        }
    }
}

int ToneBlockClassifier::Classify(std::span<const float> samples) const {
    // Goertzel: the squared magnitude of the block's spectrum at each frequency, all of them
    // side by side so that one step of the recursion serves every frequency at once.
    std::array<float, kFrequencies> s1{}, s2{};
    double energy = 0.0;
    for (std::size_t i = 0; i < m_window.size(); ++i) {
        const float x = m_window[i] * samples[i];
        energy += static_cast<double>(x) * x;
        for (std::size_t f = 0; f < kFrequencies; ++f) {
            const float s0 = x + m_coefficients[f] * s1[f] - s2[f];
            s2[f] = s1[f];
            s1[f] = s0;
        }
    }
    std::array<double, kToneCount> power{};
    for (std::size_t f = 0; f < kToneCount * kFrequencyOffsets.size(); ++f) {
        const double a = s1[f], b = s2[f];
        double& tone = power[f / kFrequencyOffsets.size()];
        tone = std::max(tone, a * a + b * b - static_cast<double>(m_coefficients[f]) * a * b);
    }
    const auto best = std::max_element(power.begin(), power.end());
    double other = 0.0;
    for (auto it = power.begin(); it != power.end(); ++it) {
        if (it != best) other = std::max(other, *it);
    }
    const bool carriesTone =
        energy > 0.0 && *best * m_shareScale >= kMinToneShare * energy && *best >= kMinDominance * other;
    return carriesTone ? static_cast<int>(best - power.begin()) : kNoTone;
}
