#include "receive/pocsag/pocsag_bit_slicer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorvel::receive::pocsag {

namespace stdx = std::experimental;

namespace {

// The zero line follows the signal's mean over about half a second: slow enough that the
// longest run of equal bits in a batch hardly moves it, quick enough to follow the offset
// of a receiver's discriminator before the preamble at 512 bit/s (1.1 s) is over.
constexpr double kMeanSeconds = 0.5;

// The clock is a second-order loop: each edge pulls the phase by a share of its error and
// the bit period by a smaller share, so that a transmitter whose clock is off settles to
// zero phase error instead of lagging behind until bits slip. 0.05 lets a zero crossing
// moved by noise shift the clock by little; the period gain (critically damped, kEdgeGain^2
// / 4) learns the rate within about a hundred edges of the 576-bit preamble.
constexpr double kEdgeGain = 0.05;
constexpr double kPeriodGain = kEdgeGain * kEdgeGain / 4.0;
// How far the bit rate may be off: beyond the +-2 % of a pager's crystal with margin, and
// far from the factor between two of the rates, so that no channel locks to another rate.
constexpr double kMaxRateDeviation = 0.04;

}  // namespace

// The lanes work in float: the phase is known to 6e-8 of a bit and the bit period to 6e-8
// of itself, far below the clock's own wander (a twentieth of each edge's jitter), and a
// bit's sum only gives its sign, which float rounding turns only where the sum is within a
// hundred-thousandth of nothing: a bit that noise decides anyway. The zero line's lane has
// no clock to speak of (its period is 0) and no bits that are read.
PocsagBitSlicer::PocsagBitSlicer(double samplesPerSecond)
    : m_smoothing(0.0f),
      m_stepMin(0.0f),
      m_stepMax(0.0f),
      m_periodGain(0.0f),
      m_bitStep(0.0f),
      m_lastBitStep(0.0f) {
    for (std::size_t lane = 0; lane < kRates; ++lane) {
        const double nominalStep = air::kPocsagBitRates[lane] / samplesPerSecond;
        // A one-pole low pass with its corner at the bit rate: it takes the edge off noise
        // without smearing a bit into its neighbour.
        m_smoothing[lane] =
            static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * nominalStep));
        m_bitStep[lane] = static_cast<float>(nominalStep);
        m_lastBitStep[lane] = static_cast<float>(nominalStep);
        m_stepMin[lane] = static_cast<float>(nominalStep * (1.0 - kMaxRateDeviation));
        m_stepMax[lane] = static_cast<float>(nominalStep * (1.0 + kMaxRateDeviation));
        m_periodGain[lane] = static_cast<float>(nominalStep * kPeriodGain);
    }
    m_smoothing[kZeroLineLane] =
        static_cast<float>(1.0 - std::exp(-1.0 / (kMeanSeconds * samplesPerSecond)));
}

// Every lane runs every step, edge or not, without a branch: in noise an edge comes every
// third to fifth sample at random, and a branch on it would guess wrong about as often.
void PocsagBitSlicer::Slice(std::span<const float> samples) {
    const std::size_t count = samples.size();
    m_stepsAfter.resize(std::max(m_stepsAfter.size(), count * kPerSample));
    // A sample ends at most one bit of each lane; each sample writes a slot, which only
    // counts when a bit ended.
    std::array<std::size_t, kRates> ended{};
    std::array<SlicedBit*, kRates> slots{};
    for (std::size_t lane = 0; lane < kRates; ++lane) {
        m_bits[lane].resize(std::max(m_bits[lane].size(), count + 1));
        slots[lane] = m_bits[lane].data();
    }
    float* stepsAfter = m_stepsAfter.data();

    const Lanes zero = 0.0f;
    const Lanes one = 1.0f;
    const Lanes half = 0.5f;
    const Lanes edgeGain = static_cast<float>(kEdgeGain);
    const Lanes smallest = std::numeric_limits<float>::min();
    // Copied, as the stores below could otherwise reach the members for all the compiler
    // knows, and it would read them again for every sample.
    const Lanes smoothing = m_smoothing;
    const Lanes periodGain = m_periodGain;
    const Lanes stepMin = m_stepMin;
    const Lanes stepMax = m_stepMax;
    // Written as a sum of the kept state and the new input, the low passes wait on one
    // multiplication and one addition from sample to sample.
    const Lanes smoothedKeep = one - smoothing;
    Lanes lowPassed = m_lowPassed;
    Lanes smoothed = m_smoothed;
    Lanes bitStep = m_bitStep;
    Lanes lastBitStep = m_lastBitStep;
    Lanes phase = m_phase;
    Lanes sum = m_sum;
    // `value` in the lanes of `mask`, 0 in the others: one AND, where a choice between two
    // values would take three operations.
    const auto Masked = [](Lanes::mask_type mask, const Lanes& value) {
        Lanes masked = 0.0f;
        where(mask, masked) = value;
        return masked;
    };
    for (std::size_t n = 0; n < count; ++n) {
        // The zero line as it stood a sample before: it moves too slowly for that to matter,
        // and the low passes need not wait for it.
        const Lanes zeroLine(lowPassed[kZeroLineLane]);
        lowPassed = lowPassed * smoothedKeep + smoothing * Lanes(samples[n]);
        const Lanes previous = smoothed;
        smoothed = lowPassed - zeroLine;
        // An edge where the sign changes; one of the two samples exactly 0 counts as none.
        const Lanes::mask_type noEdge = previous * smoothed >= zero;

        // Where between the two samples the edge lies: for opposite signs this is
        // previous / (previous - smoothed), and it stays within 0 .. 1 for any others.
        const Lanes between =
            stdx::abs(previous) / stdx::max(stdx::abs(previous) + stdx::abs(smoothed), smallest);
        // How far the clock is from an edge there, to the nearest edge: the phase lies within
        // -0.05 .. 1 and the edge at most 0.32 of a bit behind it (8000 samples/s at 2400
        // bit/s), so the error is `reach`, or `reach` - 1 where that is nearer.
        //
        // What takes the time is the chain from one sample's phase to the next, so the work
        // is laid out to keep it short: the pulls on the phase and the period are formed from
        // `reach` and the choice of edge side by side, and the edge is placed with the period
        // of one sample before, which differs from the current one by less than 0.0002 of it.
        const Lanes reach = phase + between * lastBitStep;
        const Lanes::mask_type late = reach >= half;
        Lanes phasePull = edgeGain * reach - Masked(late, edgeGain);
        Lanes stepPull = periodGain * reach - Masked(late, periodGain);
        where(noEdge, phasePull) = zero;
        where(noEdge, stepPull) = zero;
        // The bit ends where the phase, pulled, reaches 1; the test compares before the pull
        // is taken off, so that it need not wait for that.
        const Lanes advanced = phase + bitStep;
        const Lanes::mask_type bitEnded = advanced - one >= phasePull;
        phase = (advanced - phasePull) - Masked(bitEnded, one);
        lastBitStep = bitStep;
        bitStep = stdx::min(stdx::max(bitStep - stepPull, stepMin), stepMax);

        sum += smoothed;
        sum.copy_to(stepsAfter + n * kPerSample + kSumAt, stdx::element_aligned);
        where(bitEnded, sum) = zero;

        bitStep.copy_to(stepsAfter + n * kPerSample, stdx::element_aligned);
        const auto slot = static_cast<SlicedBit>(n);
        for (std::size_t lane = 0; lane < kRates; ++lane) {
            slots[lane][ended[lane]] = slot;
            ended[lane] += static_cast<std::size_t>(bitEnded[lane]);
        }
    }
    m_lowPassed = lowPassed;
    m_smoothed = smoothed;
    m_bitStep = bitStep;
    m_lastBitStep = lastBitStep;
    m_phase = phase;
    m_sum = sum;
    m_bitCounts = ended;
}

bool PocsagBitSlicer::Flush(std::size_t lane, float& level) {
    if (m_phase[lane] <= 0.5f) return false;
    level = m_sum[lane] * m_bitStep[lane];
    m_phase[lane] = 0.0f;
    m_sum[lane] = 0.0f;
    return true;
}

}  // namespace quorvel::receive::pocsag
