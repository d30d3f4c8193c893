#include "receive/fms/preamble_pattern_filter.h"

#include <algorithm>
#include <cmath>

#include "air/fms_air_format.h"
#include "receive/stages/vector_clones.h"

namespace quorvel::receive::fms {

PreamblePatternFilter::PreamblePatternFilter(double samplesPerBit) {
    const float share = 1.0f / static_cast<float>(air::kFmsPreambleBits.size());
    for (std::size_t k = 0; k < air::kFmsPreambleBits.size(); ++k) {
        const double centre = static_cast<double>(k) * samplesPerBit;
        const double floor = std::floor(centre);
        const auto offset = static_cast<std::size_t>(floor);
        const auto fraction = static_cast<float>(centre - floor);
        const float sign = air::kFmsPreambleBits[k] ? share : -share;
        m_taps.push_back({offset, sign * (1.0f - fraction)});
        m_taps.push_back({offset + 1, sign * fraction});
        m_span = offset + 2;
    }
}

// A block of starts at a time, tap by tap, so that each tap reads the soft values side by
// side. The even and the odd taps are summed apart, as one start's score on its own is.
VECTOR_LOOP void PreamblePatternFilter::ApplyLoop(const float* soft,
                                                  std::span<float> scores) const {
    constexpr std::size_t kBlock = 64;
    for (std::size_t first = 0; first < scores.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, scores.size() - first);
        float even[kBlock] = {}, odd[kBlock] = {};
        for (std::size_t i = 0; i < m_taps.size(); ++i) {
            float* sum = i % 2 == 0 ? even : odd;
            const float weight = m_taps[i].weight;
            const float* values = soft + first + m_taps[i].offset;
            for (std::size_t j = 0; j < count; ++j) sum[j] += weight * values[j];
        }
        for (std::size_t j = 0; j < count; ++j) scores[first + j] = even[j] + odd[j];
    }
}

VECTOR_WIDE void PreamblePatternFilter::ApplyWide(const float* soft,
                                                  std::span<float> scores) const {
    return ApplyLoop(soft, scores);
}

void PreamblePatternFilter::Apply(const float* soft, std::span<float> scores) const {
    if (stages::WideVectors()) return ApplyWide(soft, scores);
    return ApplyLoop(soft, scores);
}

}  // namespace quorvel::receive::fms
