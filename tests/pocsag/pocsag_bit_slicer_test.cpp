#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "receive/pocsag/pocsag_bit_slicer.h"

namespace {

// Random bits as NRZ levels of +-0.8 on an offset of 0.1, bit k over the samples n with
// floor(n * bitRate / samplesPerSecond) == k.
std::vector<float> Nrz(const std::vector<bool>& bits, int bitRate, double samplesPerSecond) {
    std::vector<float> samples;
    for (std::size_t n = 0;; ++n) {
        const auto bit =
            static_cast<std::size_t>(static_cast<double>(n) * bitRate / samplesPerSecond);
        if (bit >= bits.size()) return samples;
        samples.push_back(0.1f + (bits[bit] ? 0.8f : -0.8f));
    }
}

struct Sliced {
    std::vector<bool> positive[PocsagBitSlicer::kRates];
    std::vector<std::uint64_t> endSamples[PocsagBitSlicer::kRates];
};

Sliced Slice(const std::vector<float>& samples, double samplesPerSecond, std::size_t chunk) {
    PocsagBitSlicer slicer(samplesPerSecond);
    Sliced sliced;
    for (std::size_t first = 0; first < samples.size(); first += chunk) {
        const auto piece =
            std::span<const float>(samples).subspan(first, std::min(chunk, samples.size() - first));
        slicer.Slice(piece);
        for (std::size_t lane = 0; lane < PocsagBitSlicer::kRates; ++lane) {
            for (const PocsagBitSlicer::SlicedBit sample : slicer.Bits(lane)) {
                sliced.positive[lane].push_back(slicer.PositiveAt(lane, sample));
                sliced.endSamples[lane].push_back(first + sample);
            }
        }
    }
    return sliced;
}

// Each rate's lane locks to a signal at its rate and reads it bit for bit once the clock
// has settled (the first 100 bits give it the time a preamble would).
TEST(PocsagBitSlicer, ReadsEveryBitOfItsRateInItsOwnLane) {
    std::mt19937 engine(5);
    std::vector<bool> bits(1500);
    for (std::size_t k = 0; k < bits.size(); ++k)
        bits[k] = k < 100 ? k % 2 == 0 : engine() % 2 == 0;
    for (const double samplesPerSecond : {8000.0, 11025.0, 22050.0, 48000.0}) {
        for (std::size_t lane = 0; lane < PocsagBitSlicer::kRates; ++lane) {
            SCOPED_TRACE(std::to_string(kPocsagBitRates[lane]) + " bit/s at " +
                         std::to_string(samplesPerSecond) + " samples/s");
            const Sliced sliced =
                Slice(Nrz(bits, kPocsagBitRates[lane], samplesPerSecond), samplesPerSecond, 1000);
            const std::vector<bool>& read = sliced.positive[lane];
            ASSERT_GE(read.size(), bits.size() - 2);
            // Where the bits read line up with those sent: the clock may count one bit more or
            // fewer before it has settled.
            std::size_t fewest = bits.size();
            for (std::size_t shift = 0; shift < 5; ++shift) {
                std::size_t wrong = 0;
                for (std::size_t k = 200; k + 2 < bits.size() && k + shift - 2 < read.size(); ++k) {
                    wrong += read[k + shift - 2] != bits[k];
                }
                fewest = std::min(fewest, wrong);
            }
            EXPECT_EQ(fewest, 0u);
        }
    }
}

// The chunks the samples come in change nothing: every lane ends the same bits with the
// same samples.
TEST(PocsagBitSlicer, GivesTheSameBitsInAnyChunks) {
    std::mt19937 engine(9);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<bool> bits(800);
    for (std::size_t k = 0; k < bits.size(); ++k) bits[k] = engine() % 2 == 0;
    std::vector<float> samples = Nrz(bits, 1200, 22050);
    for (float& sample : samples) sample += noise(engine);
    const Sliced whole = Slice(samples, 22050, samples.size());
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(chunk);
        const Sliced pieces = Slice(samples, 22050, chunk);
        for (std::size_t lane = 0; lane < PocsagBitSlicer::kRates; ++lane) {
            EXPECT_EQ(pieces.positive[lane], whole.positive[lane]);
            EXPECT_EQ(pieces.endSamples[lane], whole.endSamples[lane]);
        }
    }
}

}  // namespace
