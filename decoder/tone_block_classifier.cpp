#include "tone_block_classifier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "siren_tones.h"

namespace {

constexpr double kHopSeconds = 0.005;

// The spacing in hertz of the closest two tones of the set.
double ClosestSpacingHertz(const FiveToneStandard& standard) {
    double closest = standard.toneHertz[0];
    for (std::size_t a = 0; a < standard.toneHertz.size(); ++a) {
        for (std::size_t b = a + 1; b < standard.toneHertz.size(); ++b) {
            closest = std::min(closest, std::fabs(double(standard.toneHertz[a] - standard.toneHertz[b])));
        }
    }
    return closest;
}

// A Hann window's first zero lies two bins, 2 / length, from its centre.
double WindowSeconds(const FiveToneStandard& standard) { return 2.0 / ClosestSpacingHertz(standard); }

double GoertzelPower(const std::vector<double>& block, double coefficient) {
    double s1 = 0.0, s2 = 0.0;
    for (const double x : block) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}
// A block carries a tone when the tone holds at least this share of the block's energy and
// is this many times stronger than any other tone of the set.
constexpr double kMinToneShare = 0.05;
constexpr double kMinDominance = 6.0;

}  // namespace

ToneBlockClassifier::ToneBlockClassifier(double samplesPerSecond, const FiveToneStandard& standard)
    : m_window(static_cast<std::size_t>(std::lround(WindowSeconds(standard) * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_blockSeconds(static_cast<double>(m_window.size()) / samplesPerSecond),
      m_hopSeconds(static_cast<double>(m_hopSamples) / samplesPerSecond) {
    double windowSum = 0.0, windowSquares = 0.0;
    for (std::size_t i = 0; i < m_window.size(); ++i) {
        m_window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                           static_cast<double>(m_window.size()));
        windowSum += m_window[i];
        windowSquares += m_window[i] * m_window[i];
    }
    // A pure tone on a bin gives |X|^2 = (a/2 sum w)^2 against a block energy a^2/2 sum w^2.
    m_shareScale = 2.0 * windowSquares / (windowSum * windowSum);
    for (std::size_t tone = 0; tone < m_coefficients.size(); ++tone) {
        for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
            const double hertz = standard.toneHertz[tone] * kFrequencyOffsets[o];
            m_coefficients[tone][o] = 2.0 * std::cos(2.0 * std::numbers::pi * hertz / samplesPerSecond);
        }
    }
    for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
        m_sirenCoefficients[o] =
            2.0 * std::cos(2.0 * std::numbers::pi * kSirenBaseHertz * kFrequencyOffsets[o] / samplesPerSecond);
    }
}

int ToneBlockClassifier::Classify(std::span<const float> samples) const {
    std::vector<double> block(m_window.size());
    double energy = 0.0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = m_window[i] * samples[i];
        energy += block[i] * block[i];
    }
    std::array<double, kToneCount> power{};
    for (std::size_t tone = 0; tone < power.size(); ++tone) {
        for (const double coefficient : m_coefficients[tone]) {
            // Goertzel: the squared magnitude of the block's spectrum at one frequency.
            power[tone] = std::max(power[tone], GoertzelPower(block, coefficient));
        }
    }
    const auto best = std::max_element(power.begin(), power.end());
    double other = 0.0;
    for (const double coefficient : m_sirenCoefficients) other = std::max(other, GoertzelPower(block, coefficient));
    for (auto it = power.begin(); it != power.end(); ++it) {
        if (it != best) other = std::max(other, *it);
    }
    const bool carriesTone =
        energy > 0.0 && *best * m_shareScale >= kMinToneShare * energy && *best >= kMinDominance * other;
    return carriesTone ? static_cast<int>(best - power.begin()) : kNoTone;
}
