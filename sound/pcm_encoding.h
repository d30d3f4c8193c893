#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorvel::sound {

// How one sample is stored in interleaved little-endian PCM: 8-bit unsigned (128 is the zero
// line), 16-, 24- and 32-bit signed integers, 32-bit IEEE float.
enum class PcmEncoding { kUnsigned8, kSigned16, kSigned24, kSigned32, kFloat32 };

std::size_t BytesPerSample(PcmEncoding encoding);

// Converts whole frames of `channels` interleaved samples to interleaved frames of their first
// `kept` channels (1 to `channels`), scaled to -1 .. +1 (integers by their full scale, floats
// clamped, not-a-number as 0). out.size() is a multiple of `kept`; `frames` holds
// out.size() / kept frames or more.
void ConvertChannels(std::span<const std::uint8_t> frames, PcmEncoding encoding,
                     std::size_t channels, std::size_t kept, std::span<float> out);

}  // namespace quorvel::sound
