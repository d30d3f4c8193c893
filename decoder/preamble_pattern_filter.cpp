/*
 * Turns the preamble's bits into signed filter taps, one bit period apart, whose magnitudes add up
 * to about one.
 */
#include "preamble_pattern_filter.h"

#include <cmath>

#include "fms_air_format.h"

PreamblePatternFilter::PreamblePatternFilter(double samplesPerBit) {
    const float share = 1.0f / static_cast<float>(kFmsPreambleBits.size());
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const double centre = static_cast<double>(k) * samplesPerBit;
        const double floor = std::floor(centre);
        const auto offset = static_cast<std::size_t>(floor);
        // At 2.5 samples per bit, bit 1 centres on 2.5, so samples 2 and 3 each take half its
        // share.
        const auto fraction = static_cast<float>(centre - floor);
        const float sign = kFmsPreambleBits[k] ? share : -share;
        m_taps.push_back({offset, sign * (1.0f - fraction)});
        m_taps.push_back({offset + 1, sign * fraction});
        m_span = offset + 2;
    }
}
