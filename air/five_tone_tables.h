#pragma once

#include <array>
#include <cstdint>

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
