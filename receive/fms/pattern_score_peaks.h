#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// Peaks of the preamble pattern's score, where a transmission may start.

// True when scores at n is the largest within `reach` samples either way (the first of
// equals); the scores outside those held read as 0.
bool IsScorePeak(const stages::SampleWindow& scores, std::int64_t n, std::int64_t reach);

// The first index of `scores` whose score reaches `threshold` and could be a peak as
// IsScorePeak has it, scores.size() if there is none: most samples fail the threshold, and
// most of the rest lie on a slope, so the scan passes over a score whose left neighbour is at
// least as high or whose right neighbour is higher. `before` and `after` are the scores
// beside the span.
std::size_t NextPeakCandidate(std::span<const float> scores, float before, float after,
                              float threshold);

}  // namespace quorvel::receive::fms
