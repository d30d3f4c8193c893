#include "tone_block_classifier.h"

#include <algorithm>
#include <cmath>

#include "siren_tones.h"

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
    : m_block(static_cast<std::size_t>(std::lround(WindowSeconds(standard) * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_blockSeconds(static_cast<double>(m_block.Size()) / samplesPerSecond),
      m_hopSeconds(static_cast<double>(m_hopSamples) / samplesPerSecond) {
    for (std::size_t o = 0; o < kOffsets; ++o) {
        for (std::size_t tone = 0; tone < kToneCount; ++tone) {
            m_coefficients[tone * kOffsets + o] = GoertzelCoefficient(
                standard.toneHertz[tone] * kFrequencyOffsets[o], samplesPerSecond);
        }
        m_coefficients[kToneCount * kOffsets + o] =
            GoertzelCoefficient(kSirenBaseHertz * kFrequencyOffsets[o], samplesPerSecond);
    }
}

int ToneBlockClassifier::Classify(std::span<const float> samples) {
    const double energy = m_block.Load(samples);
    // Goertzel: the squared magnitude of the block's spectrum at every frequency looked for.
    const std::array<float, kFrequencies> powers =
        GoertzelPowers(m_block.Weighted(), m_coefficients);
    std::array<double, kToneCount> power{};
    for (std::size_t f = 0; f < kToneCount * kOffsets; ++f)
        power[f / kOffsets] = std::max<double>(power[f / kOffsets], powers[f]);
    const auto best = std::max_element(power.begin(), power.end());
    double other = 0.0;
    for (std::size_t f = kToneCount * kOffsets; f < powers.size(); ++f)
        other = std::max<double>(other, powers[f]);
    for (auto it = power.begin(); it != power.end(); ++it) {
        if (it != best) other = std::max(other, *it);
    }
    const bool carriesTone = energy > 0.0 &&
                             *best * m_block.ShareScale() >= kMinToneShare * energy &&
                             *best >= kMinDominance * other;
    return carriesTone ? static_cast<int>(best - power.begin()) : kNoTone;
}
