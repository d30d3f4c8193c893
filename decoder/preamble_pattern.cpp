#include "preamble_pattern.h"

#include <array>
#include <cmath>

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

bool PatternMayMatchNear(const FskSoftSignal& signal, double firstCentre, double spread) {
    // Which signs the bit at each position may read (bit 0: one, bit 1: zero), found when
    // first needed: in noise most shifts fail after a few bits.
    constexpr std::size_t kPositions = kFmsPreambleBits.size() + 2 * kStartShiftBits;
    std::array<int, kPositions> signs{};
    signs.fill(-1);
    const auto mayRead = [&](std::size_t m, int bit) {
        if (signs[m] < 0) {
            const double centre =
                firstCentre + (static_cast<double>(m) - kStartShiftBits) * signal.samplesPerBit;
            const auto first = static_cast<std::int64_t>(std::floor(centre - spread));
            const auto last = static_cast<std::int64_t>(std::floor(centre + spread)) + 1;
            signs[m] = 0;
            for (std::int64_t i = first; i <= last; ++i)
                signs[m] |= signal.soft.At(i) > 0.0f ? 1 : 2;
        }
        return (signs[m] & (bit ? 1 : 2)) != 0;
    };
    const auto fits = [&](std::size_t shift, const PatternLimits& limits) {
        int errors = 0, syncErrors = 0;
        for (std::size_t k = limits.firstBit; k < kFmsPreambleBits.size(); ++k) {
            if (mayRead(shift + k, kFmsPreambleBits[k])) continue;
            ++errors;
            if (k >= kFmsBitSyncOnes) ++syncErrors;
            if (errors > limits.maxErrors || syncErrors > limits.maxSyncErrors) return false;
        }
        return true;
    };
    for (std::size_t shift = 0; shift <= 2 * kStartShiftBits; ++shift) {
        if (fits(shift, kWholePattern) || fits(shift, kLatePattern)) return true;
    }
    return false;
}
