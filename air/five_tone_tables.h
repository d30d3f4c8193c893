#pragma once

#include <array>
#include <cstdint>

namespace quorvel::air {

// The ZVEI five-tone call as both the generator and the receiver know it.

// A five-tone call: tone indexes 0 to 9 for the digits, 10 for the repeat tone, in sending
// order.
using ToneDigits = std::array<std::int32_t, 5>;
inline constexpr std::int32_t kRepeatTone = 10;
inline constexpr std::int32_t kToneCount = kRepeatTone + 1;

// The ZVEI-1 tone set in hertz, digits 0 to 9, then the repeat tone; each tone lasts 70 ms.
inline constexpr std::array<std::int32_t, kToneCount> kZvei1ToneHertz = {
    2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 2600};
inline constexpr double kZvei1ToneSeconds = 0.070;

// The panel's generator advances the phase by 6.282 / 44100 rad per hertz and sample, not
// 2 pi / 44100: every tone sounds at 6.282 / (2 pi) = 0.99981 of its nominal frequency, well
// inside the ZVEI tolerance. The value is kept so the files stay byte for byte what the
// equipment under test has always received.
inline constexpr double kPanelTonePhasePerSampleHertz = 0.00014244897959183673;
inline constexpr double kPanelToneFrequencyFactor = 6.282 / (2.0 * 3.14159265358979323846);

// The five-tone standards in use on German and export equipment. Each has ten digit tones
// and one repeat tone, sent in place of a digit that equals the tone before it; the tones of a
// call follow one another without a gap.
struct FiveToneStandard {
    const char* name;
    std::array<std::int32_t, kToneCount> toneHertz;  // digits 0 to 9, then the repeat tone
    double toneSeconds;
};

// ZVEI-2 and ZVEI-3 share ZVEI-1's digits and take 970 Hz as the repeat tone; DZVEI moves
// every digit one tone down the ZVEI-1 set and repeats with 2400 Hz; EEA is CCIR's tone set
// sent at 40 ms. For DZVEI's repeat tone sources name 2400 or 2600 Hz, for CCIR's tone
// length 100 or 70 ms: 2400 Hz and 100 ms are what the field's decoders accept as the repeat
// and the call.
inline constexpr std::array<FiveToneStandard, 6> kFiveToneStandards = {{
    {"ZVEI1", kZvei1ToneHertz, kZvei1ToneSeconds},
    {"ZVEI2", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 970}, 0.070},
    {"ZVEI3", {2400, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2200, 970}, 0.070},
    {"DZVEI", {2200, 970, 1060, 1160, 1270, 1400, 1530, 1670, 1830, 2000, 2400}, 0.070},
    {"CCIR", {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 2110}, 0.100},
    {"EEA", {1981, 1124, 1197, 1275, 1358, 1446, 1540, 1640, 1747, 1860, 2110}, 0.040},
}};
inline constexpr const FiveToneStandard& kZvei1Standard = kFiveToneStandards[0];

// The band around each tone that a five-tone receiver takes as that tone: 1.5 % either side,
// well inside the 9 % or more between neighbouring tones of any set.
inline constexpr double kFiveToneBandFraction = 0.015;

// Replaces each digit that equals the tone before it, as that tone stands after its own
// replacement, by the repeat tone: a run of equal digits alternates between the digit and
// the repeat tone.
constexpr void ApplyRepeatTones(ToneDigits& digits) {
    for (std::size_t p = 1; p < digits.size(); ++p) {
        if (digits[p] == digits[p - 1]) digits[p] = kRepeatTone;
    }
}

}  // namespace quorvel::air
