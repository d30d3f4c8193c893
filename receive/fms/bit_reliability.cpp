#include "receive/fms/bit_reliability.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "air/check_value.h"

namespace quorvel::receive::fms {

namespace {

constexpr std::ptrdiff_t kCodeDistance = 4;
constexpr double kMinWeakestLlr = 4.0;
// The spread is never taken below this: a clean signal's soft values vary that much anyway.
constexpr double kMinSoftSpread = 0.02;
// The first bits are left out: the correlators smear the start of the transmission, and a
// receiver's squelch may still be opening.
constexpr std::size_t kSkippedBits = 2;

}  // namespace

BitReliability MeasureReliability(std::span<const float, 20> preambleSoft,
                                  std::size_t firstHeardBit) {
    const std::size_t first = std::max(firstHeardBit, kSkippedBits);
    std::array<float, air::kFmsPreambleBits.size()> towardSent{};
    for (std::size_t k = first; k < preambleSoft.size(); ++k)
        towardSent[k] = air::kFmsPreambleBits[k] ? preambleSoft[k] : -preambleSoft[k];
    return ReliabilityOfKnownBits(std::span(towardSent).subspan(first));
}

BitReliability ReliabilityOfKnownBits(std::span<const float> towardSent) {
    double sum = 0.0, squares = 0.0;
    for (const float value : towardSent) {
        sum += value;
        squares += static_cast<double>(value) * value;
    }
    const auto count = static_cast<double>(towardSent.size());
    const double mean = sum / count;
    const double variance =
        std::max(squares / count - mean * mean, kMinSoftSpread * kMinSoftSpread);
    return {2.0 * mean / variance};
}

messages::HeardFrame FrameFromSoftBits(std::span<const float, air::kFmsBitsPerFrame> softBits,
                                       BitReliability reliability) {
    messages::HeardFrame frame;
    std::array<double, air::kFmsBitsPerFrame> llr{};
    for (std::size_t bit = 0; bit < softBits.size(); ++bit) {
        if (softBits[bit] > 0.0f)
            frame.nibbles[bit / 4] |= static_cast<std::uint8_t>(1u << (bit % 4));
        llr[bit] = std::fabs(softBits[bit]) * reliability.llrPerSoft;
    }
    const std::uint8_t check = air::ComputeCheckValue(frame.nibbles);
    frame.checkHolds = frame.nibbles[10] == (check >> 4) && frame.nibbles[11] == (check & 0xF);
    std::partial_sort(llr.begin(), llr.begin() + kCodeDistance, llr.end());
    const double weakest = std::accumulate(llr.begin(), llr.begin() + kCodeDistance, 0.0);
    frame.checkValid = frame.checkHolds && weakest >= kMinWeakestLlr;
    return frame;
}

}  // namespace quorvel::receive::fms
