#pragma once

#include <array>
#include <span>

#include "five_tone_tables.h"
#include "tone_power.h"

// A block that carries no tone of the set.
inline constexpr int kNoTone = -1;

// Tells which tone of a five-tone standard, if any, a block of samples carries: Hann-windowed
// blocks taken every 5 ms, as long as puts the window's first zero at the spacing of the
// closest two tones of the set (20 ms for ZVEI-1's 1060 and 1160 Hz, 27 ms for CCIR's 1124
// and 1197 Hz). A block in which the 675 Hz of a siren double tone is as strong is part of
// that double tone, not a tone of the call.
class ToneBlockClassifier {
public:
    ToneBlockClassifier(double samplesPerSecond, const FiveToneStandard& standard);

    std::size_t BlockSamples() const { return m_block.Size(); }
    std::size_t HopSamples() const { return m_hopSamples; }
    double BlockSeconds() const { return m_blockSeconds; }
    double HopSeconds() const { return m_hopSeconds; }

    // The tone index the block (BlockSamples() samples) carries, or kNoTone.
    int Classify(std::span<const float> block);

private:
    // Each tone is also looked for 0.8 % above and below, so that a sample clock off by up to
    // 1 % still finds it at full strength; the nearest tones of the set lie 9 % apart.
    static constexpr std::array<double, 3> kFrequencyOffsets = {1.0 - 0.008, 1.0, 1.0 + 0.008};

    static constexpr std::size_t kOffsets = kFrequencyOffsets.size();
    // At each offset every tone and then the siren's 675 Hz: three registers an offset, nine in
    // all, so that the strongest offset of each frequency is three register-wide maxima.
    static constexpr std::size_t kPerOffset = kToneCount + 1;
    static constexpr std::size_t kFrequencies = kPerOffset * kOffsets;

    WindowedBlock m_block;
    std::size_t m_hopSamples;
    double m_blockSeconds;
    double m_hopSeconds;
    std::array<float, kFrequencies> m_coefficients{};
};
