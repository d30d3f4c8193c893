#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <experimental/simd>
#include <span>
#include <vector>

#include "air/pocsag_air_format.h"

namespace quorvel::receive::pocsag {

// Bit timing for every POCSAG bit rate at once, one SIMD lane each: takes the zero line off
// the baseband and smooths it, follows the bit edges with a phase-locked clock that also
// learns a bit rate off by a few percent, and integrates each bit over its whole period, so
// that noise on single samples averages out.
class PocsagBitSlicer {
public:
    static constexpr std::size_t kRates = air::kPocsagBitRates.size();

    // A bit that ended in the chunk: the index of the sample it ended with.
    using SlicedBit = std::uint32_t;

    // `samplesPerSecond` must be at least twice the highest bit rate.
    explicit PocsagBitSlicer(double samplesPerSecond);

    // Takes the next samples, scaled to -1 .. +1.
    void Slice(std::span<const float> samples);

    // The bits of kPocsagBitRates[lane] that ended in the last chunk, in order.
    std::span<const SlicedBit> Bits(std::size_t lane) const {
        return std::span<const SlicedBit>(m_bits[lane]).first(m_bitCounts[lane]);
    }

    // Bits per sample of `lane` as its clock stood after sample `sample` of the last chunk
    // sliced.
    double BitStepAfter(std::size_t lane, std::size_t sample) const {
        return m_stepsAfter[sample * kPerSample + lane];
    }
    // Whether the bit of `lane` that ended with sample `sample` of the last chunk lay above
    // the zero line.
    bool PositiveAt(std::size_t lane, std::size_t sample) const {
        return m_stepsAfter[sample * kPerSample + kSumAt + lane] > 0.0f;
    }
    // The level of that bit: its mean over the bit, less the zero line (positive above it), in
    // the input's units.
    float LevelAt(std::size_t lane, std::size_t sample) const {
        return m_stepsAfter[sample * kPerSample + kSumAt + lane] *
               m_stepsAfter[sample * kPerSample + lane];
    }

    // At the end of the recording: true when more than half a bit period has been taken
    // since the last bit of `lane`, which then counts as a bit of its own of this `level`.
    bool Flush(std::size_t lane, float& level);

    // Bits per sample of `lane`, as its clock follows them now.
    double BitStep(std::size_t lane) const { return m_bitStep[lane]; }

private:
    using Lanes = std::experimental::simd<float, std::experimental::simd_abi::deduce_t<float, 4>>;
    static_assert(Lanes::size() >= kRates);

    // The lane past the bit rates follows the zero line, the mean of the input over about
    // half a second. Every rate's low pass runs on the input as it is, and the zero line is
    // taken off its output: the zero line moves so slowly that a low pass at the bit rate
    // leaves it as it is.
    static constexpr std::size_t kZeroLineLane = Lanes::size() - 1;
    static_assert(kZeroLineLane >= kRates);
    Lanes m_smoothing;  // the low passes' share of each new sample
    Lanes m_lowPassed = 0.0f;
    Lanes m_stepMin;
    Lanes m_stepMax;
    Lanes m_periodGain;
    Lanes m_smoothed = 0.0f;  // less the zero line
    Lanes m_bitStep;
    Lanes m_lastBitStep;   // as it was a sample before
    Lanes m_phase = 0.0f;  // 0 at a bit edge, 1 at the next
    Lanes m_sum = 0.0f;
    // For each sample of the last chunk: the clock after it, and the sums of the bits in
    // progress with it.
    static constexpr std::size_t kSumAt = Lanes::size();
    static constexpr std::size_t kPerSample = 2 * Lanes::size();
    std::vector<float> m_stepsAfter;
    // Grown to the longest chunk and never shrunk, so that no chunk clears them again.
    std::array<std::vector<SlicedBit>, kRates> m_bits;
    std::array<std::size_t, kRates> m_bitCounts{};
};

}  // namespace quorvel::receive::pocsag
