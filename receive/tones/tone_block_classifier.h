#pragma once

#include <array>
#include <span>

#include "air/five_tone_tables.h"
#include "receive/stages/tone_power.h"

namespace quorvel::receive::tones {

// A block that carries no tone of the set.
inline constexpr int kNoTone = -1;

// The most tones one classifier tells apart: the ZVEI tone set with both repeat tones, 2600 Hz
// and 970 Hz, which serves ZVEI-1, ZVEI-2, ZVEI-3 and DZVEI at once.
inline constexpr std::size_t kMaxSetTones = air::kToneCount + 1;

// Tells which tone of a set, if any, a block of samples carries: Hann-windowed blocks taken
// every 5 ms, as long as puts the window's first zero at the spacing of the closest two tones
// of the set (20 ms for ZVEI-1's 1060 and 1160 Hz, 22 ms with 970 Hz beside 1060 Hz, 27 ms for
// CCIR's 1124 and 1197 Hz). A block in which the 675 Hz of a siren double tone is as strong is
// part of that double tone, not a tone of the call.
class ToneBlockClassifier {
public:
    // `toneHertz`: the set, kToneCount (one standard's) or kMaxSetTones tones.
    ToneBlockClassifier(double samplesPerSecond, std::span<const std::int32_t> toneHertz);

    std::size_t BlockSamples() const { return m_block.Size(); }
    std::size_t HopSamples() const { return m_hopSamples; }
    double BlockSeconds() const { return m_blockSeconds; }
    double HopSeconds() const { return m_hopSeconds; }

    // The index in the set of the tone the block (BlockSamples() samples) carries, or kNoTone.
    int Classify(std::span<const float> block);

private:
    // Each tone is also looked for 0.8 % above and below, so that a sample clock off by up to
    // 1 % still finds it at full strength; the nearest tones of the set lie 9 % apart.
    static constexpr std::array<double, 3> kFrequencyOffsets = {1.0 - 0.008, 1.0, 1.0 + 0.008};

    static constexpr std::size_t kOffsets = kFrequencyOffsets.size();
    // At each offset every tone and then the siren's 675 Hz; a standard's set and the wider
    // set each have their own pass, so that one standard costs no more than its tones.
    template <std::size_t SetTones>
    using Coefficients = std::array<float, (SetTones + 1) * kOffsets>;
    template <std::size_t SetTones>
    static Coefficients<SetTones> MakeCoefficients(std::span<const std::int32_t> toneHertz,
                                                   double samplesPerSecond);
    // Each frequency's power at its strongest offset, the siren's in the last place.
    template <std::size_t SetTones>
    std::array<float, kMaxSetTones + 1> Powers(const Coefficients<SetTones>& coefficients) const;

    std::size_t m_setTones;
    stages::WindowedBlock m_block;
    std::size_t m_hopSamples;
    double m_blockSeconds;
    double m_hopSeconds;
    Coefficients<air::kToneCount> m_standardCoefficients{};
    Coefficients<kMaxSetTones> m_wideCoefficients{};
};

}  // namespace quorvel::receive::tones
