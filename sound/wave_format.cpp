#include "sound/wave_format.h"

namespace quorvel::sound {

namespace {

constexpr std::size_t kShortestFormatBytes = 16;
// cbSize, wValidBitsPerSample and dwChannelMask come before the sub-format GUID.
constexpr std::size_t kSubFormatOffset = 24;

// Put together byte by byte, so neither the host's byte order nor alignment matters: 0x44 0xAC
// gives 0xAC44, or 44100.
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(ReadU16(p)) |
           (static_cast<std::uint32_t>(ReadU16(p + 2)) << 16);
}

}  // namespace

Result<WaveFormat> ReadWaveFormat(std::span<const std::uint8_t> body) {
    if (body.size() < kShortestFormatBytes) {
        return Error{"format chunk too short"};
    }
    WaveFormat format;
    const std::uint8_t* p = body.data();
    format.formatTag = ReadU16(p);
    if (format.formatTag == kWaveFormatExtensible && body.size() >= kSubFormatOffset + 2) {
        format.formatTag = ReadU16(p + kSubFormatOffset);
    }
    format.channels = ReadU16(p + 2);
    format.samplesPerSecond = ReadU32(p + 4);
    format.bitsPerSample = ReadU16(p + 14);
    return format;
}

Result<PcmEncoding> WaveSampleEncoding(const WaveFormat& format) {
    if (format.channels == 0 || format.samplesPerSecond == 0) {
        return Error{"invalid WAVE format: " + std::to_string(format.channels) + " channels, " +
                     std::to_string(format.samplesPerSecond) + " Hz"};
    }
    const unsigned bits = format.bitsPerSample;
    if (format.formatTag == kWaveFormatPcm &&
        (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        return bits == 8    ? PcmEncoding::kUnsigned8
               : bits == 16 ? PcmEncoding::kSigned16
               : bits == 24 ? PcmEncoding::kSigned24
                            : PcmEncoding::kSigned32;
    }
    if (format.formatTag == kWaveFormatIeeeFloat && bits == 32) {
        return PcmEncoding::kFloat32;
    }
    const char* kind = format.formatTag == kWaveFormatPcm         ? " PCM"
                       : format.formatTag == kWaveFormatIeeeFloat ? " float"
                                                                  : nullptr;
    return Error{kind ? "unsupported WAVE format: " + std::to_string(bits) + "-bit" + kind +
                            " samples (8, 16, 24 or 32 bit PCM, 32-bit float)"
                      : "unsupported WAVE format: format tag " + std::to_string(format.formatTag) +
                            " (PCM or float)"};
}

}  // namespace quorvel::sound
