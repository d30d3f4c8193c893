#include "receive/fms/pattern_score_peaks.h"

#include <algorithm>

namespace quorvel::receive::fms {

bool IsScorePeak(const stages::SampleWindow& scores, std::int64_t n, std::int64_t reach) {
    const std::int64_t first = std::max<std::int64_t>(n - reach, 0);
    const std::int64_t last = std::min(scores.End() - 1, n + reach);
    const float score = scores.At(n);
    for (std::int64_t i = first; i <= last; ++i) {
        const float other = scores.At(i);
        if (other > score || (other == score && i < n)) return false;
    }
    return true;
}

std::size_t NextPeakCandidate(std::span<const float> scores, float before, float after,
                              float threshold) {
    const std::size_t count = scores.size();
    for (std::size_t i = 0; i < count; ++i) {
        const float score = scores[i];
        if (score < threshold) continue;
        const float left = i > 0 ? scores[i - 1] : before;
        const float right = i + 1 < count ? scores[i + 1] : after;
        if (left < score && right <= score) return i;
    }
    return count;
}

}  // namespace quorvel::receive::fms
