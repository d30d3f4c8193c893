#pragma once

#include <cstdint>

#include "air/fms_air_format.h"

namespace quorvel::samples {

// FMS FSK at 1200 bit/s, continuous phase: 1200 Hz for a 1 bit, 1800 Hz for a 0 bit, at
// 44100 samples per second, so 36.75 samples per bit and 147 per nibble.
inline constexpr int kNibbleSamples = 147;
inline constexpr int kFrameSamples =
    static_cast<int>(air::kFmsFrameNibbles) * kNibbleSamples;  // 1764, 40 ms
inline constexpr int kPreambleSamples =
    static_cast<int>(air::kFmsPreambleNibbles.size()) * kNibbleSamples;  // 735
inline constexpr double kStartAmplitude = 120.0;

// Writes the 147 samples of one nibble, bit 0 first, at samples[position] to
// samples[position + 146]. Only the low four bits of `nibble` are sent. `previousBit`
// (0 or 1) carries the last bit sent in and out; the amplitude (+-120, or 0 for silence)
// flips at the start of every bit that follows a 0 bit. Returns the amplitude in force
// after the nibble, to be passed into the next call.
double ModulateNibble(std::uint8_t nibble, std::uint8_t* samples, std::int32_t position,
                      std::uint8_t& previousBit, double amplitude);

// Number of samples of a transmission of `frameCount` frames behind the preamble.
constexpr std::uint32_t TelegramSampleCount(int frameCount) {
    return static_cast<std::uint32_t>(kFrameSamples * frameCount + kPreambleSamples);
}

}  // namespace quorvel::samples
