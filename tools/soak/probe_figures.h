#pragma once

#include <cstdint>

namespace quorvel {

// What the soak's probe counts inside the panel's process, as it lies in the probe's memory
// there.
struct ProbeFigures {
    std::int32_t handles = -1;
    std::int32_t gdiObjects = -1;
    std::int64_t heapBusyBytes = -1;
};

}  // namespace quorvel
