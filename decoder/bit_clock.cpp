#include "bit_clock.h"

#include <algorithm>
#include <cmath>

#include "fsk_discriminator.h"

namespace {

// Loop gains per bit change: the phase takes a third of the measured error at once, the bit
// length a fiftieth, which settles a 1 % clock offset within about two frames while noise
// moves the centre by only a few hundredths of a bit.
constexpr double kPhaseGain = 0.3;
constexpr double kLengthGain = 0.02;
// The bit length may stray 3 % from nominal, well beyond the 1 % of real sound cards.
constexpr double kMaxLengthDeviation = 0.03;
// Below this swing the half-way value says nothing about the timing.
constexpr float kMinSwing = 0.05f;

}  // namespace

BitClock::BitClock(double firstCentre, double samplesPerBit)
    : m_centre(firstCentre),
      m_samplesPerBit(samplesPerBit),
      m_nominalSamplesPerBit(samplesPerBit) {}

float BitClock::NextBit(const std::vector<float>& soft) {
    const float value = ValueAt(soft, m_centre);
    double correction = 0.0;
    const bool changed = m_havePrevious && ((value > 0.0f) != (m_previous > 0.0f));
    const float swing = 0.5f * (std::fabs(value) + std::fabs(m_previous));
    if (changed && swing > kMinSwing) {
        // Across a change the soft value runs roughly linearly from one bit's level to the
        // other's, so the half-way value, scaled by the swing, is twice the timing error in
        // bits; it has the sign of the later bit when the clock is late.
        const float halfway = ValueAt(soft, m_centre - 0.5 * m_samplesPerBit);
        const double direction = m_previous > 0.0f ? 1.0 : -1.0;
        const double error = std::clamp(direction * halfway / swing, -1.0, 1.0);
        correction = 0.5 * error;  // in bits; positive when the clock is early
    }
    m_samplesPerBit += kLengthGain * correction * m_samplesPerBit;
    m_samplesPerBit = std::clamp(m_samplesPerBit, m_nominalSamplesPerBit * (1 - kMaxLengthDeviation),
                                 m_nominalSamplesPerBit * (1 + kMaxLengthDeviation));
    m_centre += m_samplesPerBit * (1.0 + kPhaseGain * correction);
    m_previous = value;
    m_havePrevious = true;
    return value;
}
