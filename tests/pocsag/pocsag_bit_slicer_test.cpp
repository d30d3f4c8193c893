#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "receive/pocsag/pocsag_bit_slicer.h"

namespace quorvel {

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
    std::vector<bool> positive[receive::pocsag::PocsagBitSlicer::kRates];
    std::vector<std::uint64_t> endSamples[receive::pocsag::PocsagBitSlicer::kRates];
};

Sliced Slice(const std::vector<float>& samples, double samplesPerSecond, std::size_t chunk) {
    receive::pocsag::PocsagBitSlicer slicer(samplesPerSecond);
    Sliced sliced;
    for (std::size_t first = 0; first < samples.size(); first += chunk) {
        const auto piece =
            std::span<const float>(samples).subspan(first, std::min(chunk, samples.size() - first));
        slicer.Slice(piece);
        for (std::size_t lane = 0; lane < receive::pocsag::PocsagBitSlicer::kRates; ++lane) {
            for (const receive::pocsag::PocsagBitSlicer::SlicedBit sample : slicer.Bits(lane)) {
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
        for (std::size_t lane = 0; lane < receive::pocsag::PocsagBitSlicer::kRates; ++lane) {
            SCOPED_TRACE(std::to_string(air::kPocsagBitRates[lane]) + " bit/s at " +
                         std::to_string(samplesPerSecond) + " samples/s");
            const Sliced sliced = Slice(Nrz(bits, air::kPocsagBitRates[lane], samplesPerSecond),
                                        samplesPerSecond, 1000);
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
        for (std::size_t lane = 0; lane < receive::pocsag::PocsagBitSlicer::kRates; ++lane) {
            EXPECT_EQ(pieces.positive[lane], whole.positive[lane]);
            EXPECT_EQ(pieces.endSamples[lane], whole.endSamples[lane]);
        }
    }
}

// The slicer as it reads for one lane, a sample at a time, in plain floats: the lanes must
// do just this arithmetic, step for step and to the last bit. Each step is a statement of its
// own, so that every result is rounded to float as the lanes round it.
class ScalarSlicer {
public:
    static constexpr std::size_t kZeroLine = receive::pocsag::PocsagBitSlicer::kRates;

    explicit ScalarSlicer(double samplesPerSecond) {
        constexpr double kEdgeGain = 0.05, kMaxRateDeviation = 0.04, kMeanSeconds = 0.5;
        for (std::size_t lane = 0; lane < receive::pocsag::PocsagBitSlicer::kRates; ++lane) {
            const double step = air::kPocsagBitRates[lane] / samplesPerSecond;
            Lane& l = m_lanes[lane];
            l.smoothing = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * step));
            l.bitStep = l.lastBitStep = static_cast<float>(step);
            l.stepMin = static_cast<float>(step * (1.0 - kMaxRateDeviation));
            l.stepMax = static_cast<float>(step * (1.0 + kMaxRateDeviation));
            l.periodGain = static_cast<float>(step * (kEdgeGain * kEdgeGain / 4.0));
        }
        m_lanes[kZeroLine].smoothing =
            static_cast<float>(1.0 - std::exp(-1.0 / (kMeanSeconds * samplesPerSecond)));
    }

    struct Step {
        bool bitEnded;
        bool positive;  // the sum of the bit, as it stood with this sample
        float bitStep;
    };

    // One sample into every lane; what happened in the rate lanes.
    std::array<Step, receive::pocsag::PocsagBitSlicer::kRates> Take(float sample) {
        const float zeroLine = m_lanes[kZeroLine].lowPassed;
        std::array<Step, receive::pocsag::PocsagBitSlicer::kRates> steps{};
        for (std::size_t lane = 0; lane <= kZeroLine; ++lane) {
            Lane& l = m_lanes[lane];
            const float keep = 1.0f - l.smoothing;
            const float kept = l.lowPassed * keep;
            const float added = l.smoothing * sample;
            l.lowPassed = kept + added;
            const float previous = l.smoothed;
            l.smoothed = l.lowPassed - zeroLine;
            const float product = previous * l.smoothed;
            const bool edge = !(product >= 0.0f);
            const float magnitudes = std::fabs(previous) + std::fabs(l.smoothed);
            const float between =
                std::fabs(previous) / std::max(magnitudes, std::numeric_limits<float>::min());
            const float late = between * l.lastBitStep;
            const float reach = l.phase + late;
            const bool isLate = reach >= 0.5f;
            const float edgeGain = 0.05f;
            float phasePull = edgeGain * reach;
            phasePull = phasePull - (isLate ? edgeGain : 0.0f);
            float stepPull = l.periodGain * reach;
            stepPull = stepPull - (isLate ? l.periodGain : 0.0f);
            if (!edge) phasePull = stepPull = 0.0f;
            const float advanced = l.phase + l.bitStep;
            const float due = advanced - 1.0f;
            const bool bitEnded = due >= phasePull;
            const float pulled = advanced - phasePull;
            l.phase = pulled - (bitEnded ? 1.0f : 0.0f);
            l.lastBitStep = l.bitStep;
            const float stepped = l.bitStep - stepPull;
            l.bitStep = std::min(std::max(stepped, l.stepMin), l.stepMax);
            l.sum = l.sum + l.smoothed;
            if (lane < kZeroLine) steps[lane] = {bitEnded, l.sum > 0.0f, l.bitStep};
            if (bitEnded) l.sum = 0.0f;
        }
        return steps;
    }

private:
    struct Lane {
        float smoothing = 0.0f, periodGain = 0.0f, stepMin = 0.0f, stepMax = 0.0f;
        float lowPassed = 0.0f, smoothed = 0.0f, bitStep = 0.0f, lastBitStep = 0.0f;
        float phase = 0.0f, sum = 0.0f;
    };
    std::array<Lane, kZeroLine + 1> m_lanes{};
};

// Every lane ends its bits with the samples the plain slicer ends them with, with the same
// sign and the same clock, at every rate, on signals at each bit rate and on noise alone.
TEST(PocsagBitSlicer, LanesSliceAsAPlainSlicer) {
    // Where floats are worked out in wider registers (the x87 of 32-bit Windows), the two
    // forms round at other steps, and the comparison to the last bit means nothing.
    if (FLT_EVAL_METHOD != 0) GTEST_SKIP() << "float arithmetic is not rounded step by step";
    std::mt19937 engine(21);
    std::normal_distribution<float> noise(0.0f, 0.4f);
    for (const double samplesPerSecond : {8000.0, 11025.0, 22050.0, 44100.0, 48000.0}) {
        for (const int bitRate : {0, 512, 1200, 2400}) {
            SCOPED_TRACE(std::to_string(bitRate) + " bit/s at " + std::to_string(samplesPerSecond) +
                         " samples/s");
            std::vector<bool> bits(400);
            for (std::size_t k = 0; k < bits.size(); ++k) bits[k] = engine() % 2 == 0;
            std::vector<float> samples =
                bitRate > 0 ? Nrz(bits, bitRate, samplesPerSecond)
                            : std::vector<float>(static_cast<std::size_t>(samplesPerSecond / 2));
            for (float& sample : samples) sample += noise(engine);

            receive::pocsag::PocsagBitSlicer slicer(samplesPerSecond);
            ScalarSlicer plain(samplesPerSecond);
            std::uniform_int_distribution<std::size_t> chunk(1, 2000);
            std::size_t mismatches = 0, ended = 0;
            for (std::size_t first = 0; first < samples.size();) {
                const std::size_t count = std::min(chunk(engine), samples.size() - first);
                slicer.Slice(std::span<const float>(samples).subspan(first, count));
                std::array<std::size_t, receive::pocsag::PocsagBitSlicer::kRates> next{};
                for (std::size_t n = 0; n < count; ++n) {
                    const auto steps = plain.Take(samples[first + n]);
                    for (std::size_t lane = 0; lane < receive::pocsag::PocsagBitSlicer::kRates;
                         ++lane) {
                        const auto lanes = slicer.Bits(lane);
                        const bool laneEnded = next[lane] < lanes.size() && lanes[next[lane]] == n;
                        next[lane] += laneEnded ? 1 : 0;
                        ended += laneEnded ? 1 : 0;
                        mismatches +=
                            laneEnded != steps[lane].bitEnded ||
                            (laneEnded && slicer.PositiveAt(lane, n) != steps[lane].positive) ||
                            slicer.BitStepAfter(lane, n) != steps[lane].bitStep;
                    }
                }
                first += count;
            }
            EXPECT_GT(ended, 0u);
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

}  // namespace

}  // namespace quorvel
