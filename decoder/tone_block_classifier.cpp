#include "tone_block_classifier.h"

#include <algorithm>
#include <cmath>

#include "siren_tones.h"
#include "tone_power.h"

namespace {

constexpr double kHopSeconds = 0.005;

// The spacing in hertz of the closest two tones of the set.
double ClosestSpacingHertz(const FiveToneStandard& standard) {
    double closest = standard.toneHertz[0];
    for (std::size_t a = 0; a < standard.toneHertz.size(); ++a) {
        for (std::size_t b = a + 1; b < standard.toneHertz.size(); ++b) {
            closest =
                std::min(closest, std::fabs(double(standard.toneHertz[a] - standard.toneHertz[b])));
        }
    }
    return closest;
}

// A Hann window's first zero lies two bins, 2 / length, from its centre.
double WindowSeconds(const FiveToneStandard& standard) {
    return 2.0 / ClosestSpacingHertz(standard);
}

// A block carries a tone when the tone holds at least this share of the block's energy and
// is this many times stronger than any other tone of the set.
constexpr double kMinToneShare = 0.05;
constexpr double kMinDominance = 6.0;

}  // namespace

ToneBlockClassifier::ToneBlockClassifier(double samplesPerSecond, const FiveToneStandard& standard)
    : m_window(HannWindow(
          static_cast<std::size_t>(std::lround(WindowSeconds(standard) * samplesPerSecond)))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_blockSeconds(static_cast<double>(m_window.size()) / samplesPerSecond),
      m_hopSeconds(static_cast<double>(m_hopSamples) / samplesPerSecond),
      m_shareScale(ToneShareScale(m_window)) {
    for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
        for (std::size_t tone = 0; tone < m_coefficients.size(); ++tone) {
            m_coefficients[tone][o] = GoertzelCoefficient(
                standard.toneHertz[tone] * kFrequencyOffsets[o], samplesPerSecond);
        }
        m_sirenCoefficients[o] =
            GoertzelCoefficient(kSirenBaseHertz * kFrequencyOffsets[o], samplesPerSecond);
    }
}

int ToneBlockClassifier::Classify(std::span<const float> samples) const {
    std::vector<double> block;
    const double energy = WindowBlock(m_window, samples, block);
    // Goertzel: the squared magnitude of the block's spectrum at every frequency looked for.
    constexpr std::size_t kOffsets = kFrequencyOffsets.size();
    std::array<double, (kToneCount + 1) * kOffsets> coefficients{}, powers{};
    for (std::size_t tone = 0; tone < kToneCount; ++tone) {
        std::copy(m_coefficients[tone].begin(), m_coefficients[tone].end(),
                  coefficients.begin() + tone * kOffsets);
    }
    std::copy(m_sirenCoefficients.begin(), m_sirenCoefficients.end(),
              coefficients.begin() + kToneCount * kOffsets);
    GoertzelPowers(block, coefficients, powers);
    std::array<double, kToneCount> power{};
    for (std::size_t f = 0; f < kToneCount * kOffsets; ++f)
        power[f / kOffsets] = std::max(power[f / kOffsets], powers[f]);
    const auto best = std::max_element(power.begin(), power.end());
    double other = 0.0;
    for (std::size_t f = kToneCount * kOffsets; f < powers.size(); ++f)
        other = std::max(other, powers[f]);
    for (auto it = power.begin(); it != power.end(); ++it) {
        if (it != best) other = std::max(other, *it);
    }
    const bool carriesTone = energy > 0.0 && *best * m_shareScale >= kMinToneShare * energy &&
                             *best >= kMinDominance * other;
    return carriesTone ? static_cast<int>(best - power.begin()) : kNoTone;
}
