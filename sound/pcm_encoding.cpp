#include "sound/pcm_encoding.h"

#include <bit>
#include <cmath>

namespace quorvel::sound {

namespace {

std::uint32_t LittleEndian(const std::uint8_t* p, std::size_t bytes) {
    std::uint32_t value = 0;
    // Runs from the last byte down, so the bytes 34 12 (hex) give 0x1234 whatever the byte order
    // of the machine.
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | p[i];
    return value;
}

// A signed integer of `bits` (two's complement, stored in the low bits) as -1 .. +1.
float SignedSample(std::uint32_t stored, unsigned bits) {
    // Flipping the sign bit and subtracting its weight extends the sign: with 24 bits, 0xFFFFFF
    // becomes 0x7FFFFF - 0x800000 = -1, and 0x800000 becomes -8388608, which scales to exactly -1.
    // The subtraction is done in 64 bits because the weight for 32 bits, 2147483648, does not fit
    // a signed 32-bit integer.
    const std::uint32_t sign = std::uint32_t{1} << (bits - 1);
    const double value = static_cast<double>(static_cast<std::int64_t>(stored ^ sign) -
                                             static_cast<std::int64_t>(sign));
    return static_cast<float>(value / static_cast<double>(sign));
}

float FloatSample(std::uint32_t stored) {
    const float value = std::bit_cast<float>(stored);
    // Tested first, since comparisons with not-a-number are false and the clamp below would let it
    // through.
    if (std::isnan(value)) return 0.0f;
    return value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
}

template <PcmEncoding kEncoding>
float Sample(const std::uint8_t* p) {
    if constexpr (kEncoding == PcmEncoding::kUnsigned8)
        return static_cast<float>(p[0] - 128) / 128.0f;
    // The commonest encoding, written out so that the loop over it is vectorised; the value is
    // exactly SignedSample's.
    if constexpr (kEncoding == PcmEncoding::kSigned16)
        return static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
    if constexpr (kEncoding == PcmEncoding::kSigned24) return SignedSample(LittleEndian(p, 3), 24);
    if constexpr (kEncoding == PcmEncoding::kSigned32) return SignedSample(LittleEndian(p, 4), 32);
    if constexpr (kEncoding == PcmEncoding::kFloat32) return FloatSample(LittleEndian(p, 4));
}

// One loop per encoding, so that the choice is made once and not for every sample; the
// first channel alone (the commonest case) has a loop of its own that is vectorised.
template <PcmEncoding kEncoding>
void Convert(const std::uint8_t* frames, std::size_t frameBytes, std::size_t sampleBytes,
             std::size_t kept, std::span<float> out) {
    if (kept == 1) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = Sample<kEncoding>(frames + i * frameBytes);
        return;
    }
    for (std::size_t frame = 0; frame < out.size() / kept; ++frame) {
        const std::uint8_t* p = frames + frame * frameBytes;
        for (std::size_t channel = 0; channel < kept; ++channel)
            out[frame * kept + channel] = Sample<kEncoding>(p + channel * sampleBytes);
    }
}

}  // namespace

std::size_t BytesPerSample(PcmEncoding encoding) {
    switch (encoding) {
        case PcmEncoding::kUnsigned8: return 1;
        case PcmEncoding::kSigned16: return 2;
        case PcmEncoding::kSigned24: return 3;
        case PcmEncoding::kSigned32:
        case PcmEncoding::kFloat32: return 4;
    }
    // Reached only by a value outside the enumeration.
    return 1;
}

void ConvertChannels(std::span<const std::uint8_t> frames, PcmEncoding encoding,
                     std::size_t channels, std::size_t kept, std::span<float> out) {
    const std::size_t sampleBytes = BytesPerSample(encoding);
    const std::size_t frameBytes = sampleBytes * channels;
    switch (encoding) {
        case PcmEncoding::kUnsigned8:
            return Convert<PcmEncoding::kUnsigned8>(frames.data(), frameBytes, sampleBytes, kept,
                                                    out);
        case PcmEncoding::kSigned16:
            return Convert<PcmEncoding::kSigned16>(frames.data(), frameBytes, sampleBytes, kept,
                                                   out);
        case PcmEncoding::kSigned24:
            return Convert<PcmEncoding::kSigned24>(frames.data(), frameBytes, sampleBytes, kept,
                                                   out);
        case PcmEncoding::kSigned32:
            return Convert<PcmEncoding::kSigned32>(frames.data(), frameBytes, sampleBytes, kept,
                                                   out);
        case PcmEncoding::kFloat32:
            return Convert<PcmEncoding::kFloat32>(frames.data(), frameBytes, sampleBytes, kept,
                                                  out);
    }
}

}  // namespace quorvel::sound
