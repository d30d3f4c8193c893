#include "receive/fms/preamble_pattern.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quorvel::receive::fms {

namespace {

// The reads of a pattern go without checks when every position from `first` to `last` lies
// in the stretch held, which is the case but near the ends of the stream.
template <typename Read>
auto WithValues(const FskSoftSignal& signal, double first, double last, Read read) {
    if (signal.soft.Holds(first, last)) return read(signal.soft.HeldStretch());
    return read(signal.soft);
}

// The preamble's bits as masks, bit k for its bit k: all of them, those that are ones, and
// those of the synchronisation word after the bit-sync ones.
constexpr std::uint32_t kAllBits = (std::uint32_t{1} << air::kFmsPreambleBits.size()) - 1;
constexpr std::uint32_t kOneBits = [] {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < air::kFmsPreambleBits.size(); ++k) {
        bits |= static_cast<std::uint32_t>(air::kFmsPreambleBits[k] == 1) << k;
    }
    return bits;
}();
constexpr std::uint32_t kSyncBits = kAllBits & ~((std::uint32_t{1} << air::kFmsBitSyncOnes) - 1);

double LastCentre(const FskSoftSignal& signal, double firstCentre) {
    return firstCentre +
           static_cast<double>(air::kFmsPreambleBits.size() - 1) * signal.samplesPerBit;
}

}  // namespace

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    return WithValues(signal, firstCentre, LastCentre(signal, firstCentre), [&](const auto& soft) {
        float score = 0.0f;
        for (std::size_t k = 0; k < air::kFmsPreambleBits.size(); ++k) {
            const float value =
                soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit);
            score += air::kFmsPreambleBits[k] ? value : -value;
        }
        return score / static_cast<float>(air::kFmsPreambleBits.size());
    });
}

float SyncWordScore(const FskSoftSignal& signal, BitTiming frame, int shiftBits) {
    constexpr std::size_t kSyncBitCount = air::kFmsPreambleBits.size() - air::kFmsBitSyncOnes;
    float score = 0.0f;
    for (std::size_t k = air::kFmsBitSyncOnes; k < air::kFmsPreambleBits.size(); ++k) {
        const double bitsAhead =
            static_cast<double>(air::kFmsPreambleBits.size() - k) - static_cast<double>(shiftBits);
        const float value =
            signal.soft.ValueAt(frame.firstCentre - bitsAhead * frame.samplesPerBit);
        score += air::kFmsPreambleBits[k] ? value : -value;
    }
    return score / static_cast<float>(kSyncBitCount);
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre,
                      const PatternLimits& limits) {
    return WithValues(signal, firstCentre, LastCentre(signal, firstCentre), [&](const auto& soft) {
        int errors = 0, syncErrors = 0;
        for (std::size_t k = limits.firstBit; k < air::kFmsPreambleBits.size(); ++k) {
            const bool one =
                soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
            if (one != (air::kFmsPreambleBits[k] == 1)) {
                ++errors;
                if (k >= air::kFmsBitSyncOnes) ++syncErrors;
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
        // Which signs the bit at each position may read, position m (the pattern's bit k at
        // shift s lies at m = k + s) as bit m: of `mayBeOne` when a sample around it lies
        // above 0, of `mayBeZero` when one does not. Worked out for every position at once
        // and compared as bit masks, without a branch on the values: in noise every outcome
        // is as likely, and branches would guess wrong half the time.
        constexpr std::size_t kPositions = air::kFmsPreambleBits.size() + 2 * kStartShiftBits;
        static_assert(kPositions <= 32);
        std::uint32_t mayBeOne = 0, mayBeZero = 0;
        for (std::size_t m = 0; m < kPositions; ++m) {
            const double centre =
                firstCentre + (static_cast<double>(m) - kStartShiftBits) * signal.samplesPerBit;
            const auto from = static_cast<std::int64_t>(std::floor(centre - spread));
            const auto to = static_cast<std::int64_t>(std::floor(centre + spread)) + 1;
            for (std::int64_t i = from; i <= to; ++i) {
                const bool positive = soft.At(i) > 0.0f;
                mayBeOne |= std::uint32_t{positive} << m;
                mayBeZero |= std::uint32_t{!positive} << m;
            }
        }
        const auto fits = [&](std::size_t offset, const PatternLimits& limits) {
            const std::uint32_t heard = kAllBits & ~((std::uint32_t{1} << limits.firstBit) - 1);
            const std::uint32_t wrong =
                heard & ((~(mayBeOne >> offset) & kOneBits) | (~(mayBeZero >> offset) & ~kOneBits));
            return std::popcount(wrong) <= limits.maxErrors &&
                   std::popcount(wrong & kSyncBits) <= limits.maxSyncErrors;
        };
        for (std::size_t offset = 0; offset <= 2 * kStartShiftBits; ++offset) {
            if (fits(offset, kWholePattern) || fits(offset, kLatePattern)) return true;
        }
        return false;
    });
}

}  // namespace quorvel::receive::fms
