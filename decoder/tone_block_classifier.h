#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "five_tone_tables.h"

// A block that carries no tone of the set.
inline constexpr int kNoTone = -1;

// Tells which ZVEI-1 tone, if any, a block of samples carries: Hann-windowed blocks of 20 ms
// taken every 5 ms. The window's first zero lies 100 Hz from its centre, the spacing of the
// closest two tones (1060 and 1160 Hz).
class ToneBlockClassifier {
public:
    explicit ToneBlockClassifier(double samplesPerSecond);

    std::size_t BlockSamples() const { return m_window.size(); }
    std::size_t HopSamples() const { return m_hopSamples; }
    double BlockSeconds() const { return m_blockSeconds; }
    double HopSeconds() const { return m_hopSeconds; }

    // The tone index the block (BlockSamples() samples) carries, or kNoTone.
    int Classify(std::span<const float> block) const;

private:
    // Each tone is also looked for 0.8 % above and below, so that a sample clock off by up to
    // 1 % still finds it at full strength; the nearest tones of the set lie 9 % apart.
    static constexpr std::array<double, 3> kFrequencyOffsets = {1.0 - 0.008, 1.0, 1.0 + 0.008};
    // Every frequency looked for, rounded up to whole vector registers; the spare ones idle.
    static constexpr std::size_t kFrequencies = (kToneCount * kFrequencyOffsets.size() + 7) / 8 * 8;

    std::vector<float> m_window;
    std::size_t m_hopSamples;
    double m_blockSeconds;
    double m_hopSeconds;
    double m_shareScale;
    std::array<float, kFrequencies> m_coefficients{};
};
