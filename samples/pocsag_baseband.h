#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "base/result.h"

namespace quorvel::samples {

// The POCSAG baseband signal for a transmitter's data input: NRZ, one level per bit.
struct PocsagBaseband {
    int bitRate = 512;                       // 512, 1200 or 2400 bit/s
    std::uint32_t samplesPerSecond = 44100;  // any rate of at least twice the bit rate
    // False: logic 0 is the positive level, as a transmitter keyed for "carrier + 4 kHz" on
    // a 0 expects. True sends logic 1 positive, for networks that invert.
    bool inverted = false;
};

// The most samples a WAVE file of 8-bit samples holds (4 GiB less the header).
inline constexpr std::uint64_t kPocsagMaxSamples = std::numeric_limits<std::uint32_t>::max() - 44;

// Bits on the air for `codewordCount` codewords: the preamble, then 32 per codeword.
std::uint64_t PocsagBitCount(std::size_t codewordCount);

// Bit `bit` on the air (below PocsagBitCount): the preamble's 1 0 1 0 ..., then each
// codeword from bit 31 down.
int PocsagBitAt(const std::vector<std::uint32_t>& codewords, std::uint64_t bit);

// +1 when `bit` is sent at the positive level, -1 when at the negative.
int PocsagBitSign(int bit, bool inverted);

// The 8-bit unsigned samples (128 the zero line, the levels 128 +- 120) of the preamble
// followed by `codewords`, each sent from bit 31 down. Bit k covers the samples n with
// floor(n * bitRate / samplesPerSecond) == k, so the bit edges stay exact at any rate.
// Fails when the signal would not fit a WAVE file.
Result<std::vector<std::uint8_t>> RenderPocsagBaseband(const std::vector<std::uint32_t>& codewords,
                                                       const PocsagBaseband& baseband);

}  // namespace quorvel::samples
