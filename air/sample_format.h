#pragma once

#include <cstdint>

namespace quorvel::air {

// Every signal is unsigned 8-bit PCM, one channel, 44100 samples per second; 128 is the
// zero line.
inline constexpr std::uint32_t kSamplesPerSecond = 44100;
inline constexpr std::uint8_t kZeroLine = 128;
inline constexpr char kSoundFileName[] = "TEMP.WAV";

}  // namespace quorvel::air
