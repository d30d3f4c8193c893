#include "pocsag_bit_slicer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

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

PocsagBitSlicer::PocsagBitSlicer(double samplesPerSecond, int bitRate)
    : m_nominalStep(bitRate / samplesPerSecond),
      m_bitStep(m_nominalStep),
      // A one-pole low pass with its corner at the bit rate: it takes the edge off noise
      // without smearing a bit into its neighbour.
      m_smoothing(static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * m_nominalStep))) {}

bool PocsagBitSlicer::Take(float sample, bool& positive) {
    const float previous = m_smoothed;
    m_smoothed += m_smoothing * (sample - m_smoothed);

    if ((previous < 0.0f) != (m_smoothed < 0.0f)) {
        // Where between the two samples the edge lies, and how far the clock is from an edge
        // there.
        const double between = previous / static_cast<double>(previous - m_smoothed);
        double error = m_phase + between * m_bitStep;
        error -= std::round(error);
        m_phase -= kEdgeGain * error;
        m_rateDeviation = std::clamp(m_rateDeviation - kPeriodGain * error, -kMaxRateDeviation,
                                     kMaxRateDeviation);
        m_bitStep = m_nominalStep * (1.0 + m_rateDeviation);
    }

    m_sum += m_smoothed;
    m_phase += m_bitStep;
    if (m_phase < 1.0) return false;
    m_phase -= 1.0;
    positive = m_sum > 0.0;
    m_sum = 0.0;
    return true;
}

bool PocsagBitSlicer::Flush(bool& positive) {
    if (m_phase <= 0.5) return false;
    positive = m_sum > 0.0;
    m_phase = 0.0;
    m_sum = 0.0;
    return true;
}
