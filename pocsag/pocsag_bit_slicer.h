#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <experimental/simd>
#include <span>
#include <vector>

#include "pocsag_air_format.h"

// Bit timing for every POCSAG bit rate at once, one SIMD lane each: takes the zero line off
// the baseband and smooths it,
// follows the bit edges with a phase-locked clock that also learns a bit rate off by a few
// percent, and integrates each bit over its whole period, so that noise on single samples
// averages out.
class PocsagBitSlicer {
public:
    static constexpr std::size_t kRates = kPocsagBitRates.size();

    // A bit that ended in the chunk: the index of the sample it ended with, times 2, plus 1
    // when it lay above the zero line.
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
        return m_stepsAfter[sample * Lanes::size() + lane];
    }

    // At the end of the recording: true when more than half a bit period has been taken
    // since the last bit of `lane`, which then counts as a bit of its own.
    bool Flush(std::size_t lane, bool& positive);

    // Bits per sample of `lane`, as its clock follows them now.
    double BitStep(std::size_t lane) const { return m_bitStep[lane]; }

private:
    using Lanes = std::experimental::simd<float, std::experimental::simd_abi::deduce_t<float, 4>>;
    static_assert(Lanes::size() >= kRates);

    float m_meanFactor;
    float m_mean = 0.0f;
    Lanes m_smoothing;
    Lanes m_stepMin;
    Lanes m_stepMax;
    Lanes m_periodGain;
    Lanes m_smoothed = 0.0f;
    Lanes m_bitStep;
    Lanes m_phase = 0.0f;  // 0 at a bit edge, 1 at the next
    Lanes m_sum = 0.0f;
    std::vector<float> m_stepsAfter;  // the clock after each sample of the last chunk
    // Grown to the longest chunk and never shrunk, so that no chunk clears them again.
    std::array<std::vector<SlicedBit>, kRates> m_bits;
    std::array<std::size_t, kRates> m_bitCounts{};
};
