#include "preamble_pattern.h"

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    float score = 0.0f;
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const float value =
            signal.soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit);
        score += kFmsPreambleBits[k] ? value : -value;
    }
    return score / static_cast<float>(kFmsPreambleBits.size());
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre,
                      const PatternLimits& limits) {
    int errors = 0, syncErrors = 0;
    for (std::size_t k = limits.firstBit; k < kFmsPreambleBits.size(); ++k) {
        const bool one =
            signal.soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
        if (one != (kFmsPreambleBits[k] == 1)) {
            ++errors;
            if (k >= kFmsBitSyncOnes) ++syncErrors;
        }
    }
    return errors <= limits.maxErrors && syncErrors <= limits.maxSyncErrors;
}
