#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "air/five_tone_tables.h"

namespace quorvel::samples {

inline constexpr int kToneSamples = 3087;          // 70 ms
inline constexpr int kSilenceBlockSamples = 2205;  // 50 ms
inline constexpr int kSilenceBlocks = 13;          // 650 ms of pause after the tones
inline constexpr std::uint32_t kAlarmSamples =
    5 * kToneSamples + kSilenceBlocks * kSilenceBlockSamples;

// Frequency in hertz of a tone index.
std::int32_t ToneFrequency(std::int32_t toneIndex);

// Writes the 3087 samples of one tone: a sine of amplitude 100 about 128, starting at phase 0.
void MakeTone(std::int32_t frequency, std::uint8_t* samples);

// Writes the one-second call of `digits` to `fileName` piecewise: the five tones, then the
// pause in blocks of 50 ms. Returns true when the file was written completely; on false,
// `error` holds the errno that tells why. `contents` receives the bytes of the file as
// written.
bool WriteFiveToneCall(const air::ToneDigits& digits, const std::string& fileName, int& error,
                       std::vector<std::uint8_t>& contents);

}  // namespace quorvel::samples
