#include "pocsag_baseband.h"

#include <limits>

#include "pocsag_air_format.h"
#include "sample_format.h"

namespace {

constexpr int kLevel = 120;  // as far from the zero line as the FSK signals swing
constexpr std::uint64_t kWaveDataLimit = std::numeric_limits<std::uint32_t>::max() - 44;

std::uint8_t BitSample(int bit, bool inverted) {
    const bool positive = (bit == 0) != inverted;
    return static_cast<std::uint8_t>(positive ? kZeroLine + kLevel : kZeroLine - kLevel);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RenderPocsagBaseband(
    const std::vector<std::uint32_t>& codewords, const PocsagBaseband& baseband) {
    const std::uint64_t bitCount =
        kPocsagPreambleBits + std::uint64_t{kPocsagCodewordBits} * codewords.size();
    const auto bitRate = static_cast<std::uint64_t>(baseband.bitRate);
    const std::uint64_t sampleCount =
        (bitCount * baseband.samplesPerSecond + bitRate - 1) / bitRate;
    std::vector<std::uint8_t> samples;
    if (sampleCount > kWaveDataLimit || sampleCount > samples.max_size()) return std::nullopt;

    samples.resize(static_cast<std::size_t>(sampleCount));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::uint64_t bit = std::uint64_t{n} * bitRate / baseband.samplesPerSecond;
        int value = 0;
        if (bit < static_cast<std::uint64_t>(kPocsagPreambleBits)) {
            value = bit % 2 == 0 ? 1 : 0;
        } else {
            const std::uint64_t codewordBit = bit - kPocsagPreambleBits;
            const std::uint32_t codeword =
                codewords[static_cast<std::size_t>(codewordBit / kPocsagCodewordBits)];
            const auto shift = static_cast<int>(kPocsagCodewordBits - 1 - codewordBit % kPocsagCodewordBits);
            value = static_cast<int>((codeword >> shift) & 1u);
        }
        samples[n] = BitSample(value, baseband.inverted);
    }
    return samples;
}
