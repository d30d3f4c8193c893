#include "preamble_pattern.h"

#include <array>
#include <cmath>

namespace {

// The reads of a pattern go without checks when every position from `first` to `last` lies
// in the stretch held, which is the case but near the ends of the stream.
template <typename Read>
auto WithValues(const FskSoftSignal& signal, double first, double last, Read read) {
    if (signal.soft.Holds(first, last)) return read(signal.soft.HeldStretch());
    return read(signal.soft);
}

double LastCentre(const FskSoftSignal& signal, double firstCentre) {
    return firstCentre + static_cast<double>(kFmsPreambleBits.size() - 1) * signal.samplesPerBit;
}

}  // namespace

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    return WithValues(signal, firstCentre, LastCentre(signal, firstCentre), [&](const auto& soft) {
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
    return WithValues(signal, firstCentre, LastCentre(signal, firstCentre), [&](const auto& soft) {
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
    const double shift = static_cast<double>(kStartShiftBits) * signal.samplesPerBit;
    const double first = firstCentre - shift - spread - 1.0;
    const double last = LastCentre(signal, firstCentre) + shift + spread + 1.0;
    return WithValues(signal, first, last, [&](const auto& soft) {
        // Which signs the bit at each position may read (bit 0: one, bit 1: zero), found
        // when first needed: in noise most shifts fail after a few bits.
        constexpr std::size_t kPositions = kFmsPreambleBits.size() + 2 * kStartShiftBits;
        std::array<int, kPositions> signs{};
        signs.fill(-1);
        const auto mayRead = [&](std::size_t m, int bit) {
            if (signs[m] < 0) {
                const double centre =
                    firstCentre + (static_cast<double>(m) - kStartShiftBits) * signal.samplesPerBit;
                const auto from = static_cast<std::int64_t>(std::floor(centre - spread));
                const auto to = static_cast<std::int64_t>(std::floor(centre + spread)) + 1;
                signs[m] = 0;
                for (std::int64_t i = from; i <= to; ++i) signs[m] |= soft.At(i) > 0.0f ? 1 : 2;
            }
            return (signs[m] & (bit ? 1 : 2)) != 0;
        };
        // The synchronisation bits first: both patterns allow at most one wrong among them,
        // so in noise a shift fails there soonest.
        const auto fits = [&](std::size_t offset, const PatternLimits& limits) {
            int errors = 0, syncErrors = 0;
            for (std::size_t i = 0; i < kFmsPreambleBits.size(); ++i) {
                const std::size_t k = (i + kFmsBitSyncOnes) % kFmsPreambleBits.size();
                if (k < limits.firstBit || mayRead(offset + k, kFmsPreambleBits[k])) continue;
                ++errors;
                if (k >= kFmsBitSyncOnes) ++syncErrors;
                if (errors > limits.maxErrors || syncErrors > limits.maxSyncErrors) return false;
            }
            return true;
        };
        for (std::size_t offset = 0; offset <= 2 * kStartShiftBits; ++offset) {
            if (fits(offset, kWholePattern) || fits(offset, kLatePattern)) return true;
        }
        return false;
    });
}
