#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace quorvel::receive::fms {

// One soft value a pattern score reads, with its weight.
struct PatternTap {
    std::size_t offset;
    float weight;
};

// The preamble pattern's score (the mean of the soft bits at the twenty bit centres, each with
// the sign of its bit) at whole samples, as one sparse filter over the soft signal: from a
// whole sample on, every bit centre lies at the same fraction between two samples, so its
// interpolated value is a fixed blend of those two.
class PreamblePatternFilter {
public:
    explicit PreamblePatternFilter(double samplesPerBit);

    // Soft values one score spans, from its first bit centre on.
    std::size_t Span() const { return m_span; }
    const std::vector<PatternTap>& Taps() const { return m_taps; }

    // The scores of `scores.size()` consecutive starts, from the soft values `soft` on, of
    // which scores.size() + Span() - 1 must be held.
    void Apply(const float* soft, std::span<float> scores) const;

private:
    // Apply's two builds (receive/stages/vector_clones.h).
    void ApplyLoop(const float* soft, std::span<float> scores) const;
    void ApplyWide(const float* soft, std::span<float> scores) const;

    std::size_t m_span = 0;
    std::vector<PatternTap> m_taps;
};

}  // namespace quorvel::receive::fms
