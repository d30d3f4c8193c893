#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "sound/pcm_encoding.h"

namespace quorvel::sound {

// Format tags of the WAVE "fmt " chunk. WAVE_FORMAT_EXTENSIBLE carries the real tag in the
// first two bytes of its sub-format GUID.
inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The fields of a "fmt " chunk that say how the samples are stored; `formatTag` is that of
// the sub-format when the chunk is extensible.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
};

// Reads the body of a "fmt " chunk. Fails with "format chunk too short" when it holds fewer
// than the 16 bytes every format has.
Result<WaveFormat> ReadWaveFormat(std::span<const std::uint8_t> body);

// The sample encoding of a format: 8-, 16-, 24- or 32-bit PCM or 32-bit float, at least one
// channel and one sample per second. Fails for anything else.
Result<PcmEncoding> WaveSampleEncoding(const WaveFormat& format);

}  // namespace quorvel::sound
