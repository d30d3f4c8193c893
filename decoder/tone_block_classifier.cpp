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
            m_coefficients[o * kPerOffset + tone] = GoertzelCoefficient(
                standard.toneHertz[tone] * kFrequencyOffsets[o], samplesPerSecond);
        }
        m_coefficients[o * kPerOffset + kToneCount] =
            GoertzelCoefficient(kSirenBaseHertz * kFrequencyOffsets[o], samplesPerSecond);
    }
}

int ToneBlockClassifier::Classify(std::span<const float> samples) {
    const double energy = m_block.Load(samples);
    // Goertzel: the squared magnitude of the block's spectrum at every frequency looked for.
    const std::array<float, kFrequencies> powers =
        GoertzelPowers(m_block.Weighted(), m_coefficients);
    // Each frequency's strongest offset. Maxima of floats are exact, so float serves here as
    // well as double would.
    std::array<float, kPerOffset> power{};
    for (std::size_t o = 0; o < kOffsets; ++o) {
        for (std::size_t f = 0; f < kPerOffset; ++f)
            power[f] = std::max(power[f], powers[o * kPerOffset + f]);
    }
    const auto tones = std::span(power).first<kToneCount>();
    const auto best = std::max_element(tones.begin(), tones.end());
    float other = power[kToneCount];  // the siren's
    for (auto it = tones.begin(); it != tones.end(); ++it) {
        if (it != best) other = std::max(other, *it);
    }
    // The tests in double, as ever: six times a float is exact there.
    const double strongest = *best;
    const bool carriesTone = energy > 0.0 &&
                             strongest * m_block.ShareScale() >= kMinToneShare * energy &&
                             strongest >= kMinDominance * static_cast<double>(other);
    return carriesTone ? static_cast<int>(best - tones.begin()) : kNoTone;
}
