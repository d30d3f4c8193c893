#include "preamble_pattern.h"

namespace {

// The reads of a pattern go without checks when every bit centre lies in the stretch held,
// which is the case but near the ends of the stream.
template <typename Read>
auto WithValues(const FskSoftSignal& signal, double firstCentre, Read read) {
    const double lastCentre =
        firstCentre + static_cast<double>(kFmsPreambleBits.size() - 1) * signal.samplesPerBit;
    if (signal.soft.Holds(firstCentre, lastCentre)) return read(signal.soft.HeldStretch());
    return read(signal.soft);
}

}  // namespace

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    return WithValues(signal, firstCentre, [&](const auto& soft) {
        float score = 0.0f;
        for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
            const float value =
                soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit);
            score += kFmsPreambleBits[k] ? value : -value;
        }
        return score / static_cast<float>(kFmsPreambleBits.size());
    });
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre,
                      const PatternLimits& limits) {
    return WithValues(signal, firstCentre, [&](const auto& soft) {
        int errors = 0, syncErrors = 0;
        for (std::size_t k = limits.firstBit; k < kFmsPreambleBits.size(); ++k) {
            const bool one =
                soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
            if (one != (kFmsPreambleBits[k] == 1)) {
                ++errors;
                if (k >= kFmsBitSyncOnes) ++syncErrors;
                if (errors > limits.maxErrors || syncErrors > limits.maxSyncErrors) return false;
            }
        }
        return true;
    });
}
