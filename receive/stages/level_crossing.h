#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace quorvel::receive::stages {

// Where a level crosses zero between two sample indexes, read by straight interpolation, and
// how steeply: the change of the level over that step.
struct LevelCrossing {
    double position = 0.0;
    double slope = 0.0;
};

// The crossing of `level` (the level at a sample index, less its threshold) that rises
// (`rising`) or falls through zero, nearest to `guess`, over the steps from n to n + 1 for n
// from `first` to `last` - 1; nothing when it does not cross there. `level` is asked once
// for each index, in order.
template <typename Level>
std::optional<LevelCrossing> NearestCrossing(const Level& level, std::int64_t first,
                                             std::int64_t last, double guess, bool rising) {
    std::optional<LevelCrossing> nearest;
    double nearestDistance = 0.0;
    double previous = level(first);
    for (std::int64_t n = first; n < last; ++n) {
        const double next = level(n + 1);
        if ((rising && previous < 0.0 && next >= 0.0) ||
            (!rising && previous >= 0.0 && next < 0.0)) {
            const double position = static_cast<double>(n) + previous / (previous - next);
            const double distance = std::fabs(position - guess);
            if (!nearest || distance < nearestDistance) {
                nearest = LevelCrossing{position, std::fabs(next - previous)};
                nearestDistance = distance;
            }
        }
        previous = next;
    }
    return nearest;
}

}  // namespace quorvel::receive::stages
