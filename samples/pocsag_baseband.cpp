/*
 * Turns codewords into 8-bit samples of a two-level signal. RenderPocsagBaseband sizes the output
 * from the bit count, then asks for each sample which bit it falls in, what that bit is and which
 * level it gets. No state is carried from sample to sample.
 */
#include "samples/pocsag_baseband.h"

#include "air/pocsag_air_format.h"
#include "air/sample_format.h"

namespace quorvel::samples {

namespace {

constexpr int kLevel = 120;  // as far from the zero line as the FSK signals swing

}  // namespace

std::uint64_t PocsagBitCount(std::size_t codewordCount) {
    return air::kPocsagPreambleBits + std::uint64_t{air::kPocsagCodewordBits} * codewordCount;
}

int PocsagBitAt(const std::vector<std::uint32_t>& codewords, std::uint64_t bit) {
    if (bit < static_cast<std::uint64_t>(air::kPocsagPreambleBits)) return bit % 2 == 0 ? 1 : 0;
    const std::uint64_t codewordBit = bit - air::kPocsagPreambleBits;
    const std::uint32_t codeword =
        codewords[static_cast<std::size_t>(codewordBit / air::kPocsagCodewordBits)];
    // The first bit of a codeword needs a shift of 31, the last a shift of 0.
    const auto shift =
        static_cast<int>(air::kPocsagCodewordBits - 1 - codewordBit % air::kPocsagCodewordBits);
    return static_cast<int>((codeword >> shift) & 1u);
}

int PocsagBitSign(int bit, bool inverted) { return (bit == 0) != inverted ? 1 : -1; }

Result<std::vector<std::uint8_t>> RenderPocsagBaseband(const std::vector<std::uint32_t>& codewords,
                                                       const PocsagBaseband& baseband) {
    const std::uint64_t bitCount = PocsagBitCount(codewords.size());
    const auto bitRate = static_cast<std::uint64_t>(baseband.bitRate);
    // Rounded up: one bit at 512 bit/s and 44100 samples per second takes 87 samples, not 86.13.
    // The last sample still starts before the signal's end, so PocsagBitAt never reads past the
    // codewords.
    const std::uint64_t sampleCount =
        (bitCount * baseband.samplesPerSecond + bitRate - 1) / bitRate;
    std::vector<std::uint8_t> samples;
    // Checked before the resize, so an oversized signal fails without allocating.
    if (sampleCount > kPocsagMaxSamples || sampleCount > samples.max_size())
        return Error{"the calls are too long for a WAVE file"};

    samples.resize(static_cast<std::size_t>(sampleCount));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::uint64_t bit = std::uint64_t{n} * bitRate / baseband.samplesPerSecond;
        const int sign = PocsagBitSign(PocsagBitAt(codewords, bit), baseband.inverted);
        samples[n] = static_cast<std::uint8_t>(air::kZeroLine + sign * kLevel);
    }
    return samples;
}

}  // namespace quorvel::samples
