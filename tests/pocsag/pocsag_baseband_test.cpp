#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "air/pocsag_air_format.h"
#include "samples/pocsag_baseband.h"

namespace quorvel {

namespace {

// Both levels lie 120 away from the middle value 128.
constexpr std::uint8_t kHigh = 248;  // logic 0 unless inverted
constexpr std::uint8_t kLow = 8;

const std::vector<std::uint32_t> kOneBatch = [] {
    std::vector<std::uint32_t> codewords{air::kPocsagSyncCodeword};
    codewords.insert(codewords.end(), 16, air::kPocsagIdleCodeword);
    return codewords;
}();

// The bit that sample n belongs to, in the order sent.
int SentBit(const std::vector<std::uint32_t>& codewords, std::uint64_t bit) {
    if (bit < air::kPocsagPreambleBits) return bit % 2 == 0 ? 1 : 0;
    bit -= air::kPocsagPreambleBits;
    return static_cast<int>((codewords[static_cast<std::size_t>(bit / 32)] >> (31 - bit % 32)) &
                            1u);
}

TEST(PocsagBaseband, EveryBitCoversItsExactSamplesAtEveryRate) {
    struct Rates {
        int bitRate;
        std::uint32_t samplesPerSecond;
        std::size_t sampleCount;  // ceil(1120 bits * rate / bit rate)
    };
    for (const Rates& rates :
         {Rates{512, 44100, 96469}, Rates{1200, 44100, 41160}, Rates{2400, 44100, 20580},
          Rates{512, 8000, 17500}, Rates{2400, 8000, 3734}, Rates{1200, 22050, 20580},
          Rates{512, 192000, 420000}}) {
        for (const bool inverted : {false, true}) {
            const auto samples = samples::RenderPocsagBaseband(
                kOneBatch, {rates.bitRate, rates.samplesPerSecond, inverted});
            ASSERT_TRUE(samples);
            ASSERT_EQ(samples->size(), rates.sampleCount)
                << rates.bitRate << " " << rates.samplesPerSecond;
            for (std::size_t n = 0; n < samples->size(); ++n) {
                const int bit = SentBit(kOneBatch, std::uint64_t{n} *
                                                       static_cast<std::uint64_t>(rates.bitRate) /
                                                       rates.samplesPerSecond);
                const std::uint8_t expected = (bit == 0) != inverted ? kHigh : kLow;
                ASSERT_EQ((*samples)[n], expected) << "sample " << n;
            }
        }
    }
}

TEST(PocsagBaseband, StartsWithTheFirstPreambleBitAsLogicOne) {
    const auto normal = samples::RenderPocsagBaseband(kOneBatch, {512, 44100, false});
    const auto inverted = samples::RenderPocsagBaseband(kOneBatch, {512, 44100, true});
    ASSERT_TRUE(normal && inverted);
    EXPECT_EQ(normal->front(), kLow);
    EXPECT_EQ(inverted->front(), kHigh);
}

TEST(PocsagBaseband, RefusesWhatNoWaveFileHolds) {
    // 358 000 codewords at 512 bit/s and 192 kHz are 4.3 GB of samples.
    const std::vector<std::uint32_t> tooMany(358000, air::kPocsagIdleCodeword);
    EXPECT_FALSE(samples::RenderPocsagBaseband(tooMany, {512, 192000, false}));
}

}  // namespace

}  // namespace quorvel
