#include "pocsag_bit_slicer.h"

#include <cmath>
#include <numbers>

namespace {

// Share of its phase error by which each edge pulls the clock. 0.05 locks within the first
// hundred bits of the 576-bit preamble and lets a zero crossing moved by noise shift the
// clock by little; the noise sweep of the round-trip tests passes with it at every rate.
constexpr double kEdgeGain = 0.05;

}  // namespace

PocsagBitSlicer::PocsagBitSlicer(double samplesPerSecond, int bitRate)
    : m_bitStep(bitRate / samplesPerSecond),
      // A one-pole low pass with its corner at the bit rate: it takes the edge off noise
      // without smearing a bit into its neighbour.
      m_smoothing(static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * m_bitStep))) {}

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
