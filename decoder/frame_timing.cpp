#include "frame_timing.h"

#include <cmath>

namespace {

constexpr int kSteps = 8;  // each side of the guess, for both the shift and the length

double CentreStrength(const SampleWindow& soft, BitTiming timing, int bits) {
    double strength = 0.0;
    for (int k = 0; k < bits; ++k) {
        strength += std::fabs(soft.ValueAt(timing.firstCentre + k * timing.samplesPerBit));
    }
    return strength;
}

}  // namespace

BitTiming FitBitTiming(const SampleWindow& soft, BitTiming guess, int bits, double maxShiftBits,
                       double maxLengthChange) {
    BitTiming best = guess;
    double bestStrength = -1.0;
    for (int l = -kSteps; l <= kSteps; ++l) {
        const double length = guess.samplesPerBit * (1.0 + maxLengthChange * l / kSteps);
        for (int s = -kSteps; s <= kSteps; ++s) {
            const BitTiming candidate{guess.firstCentre + maxShiftBits * s / kSteps * length,
                                      length};
            const double strength = CentreStrength(soft, candidate, bits);
            if (strength > bestStrength) {
                bestStrength = strength;
                best = candidate;
            }
        }
    }
    return best;
}

double FitBitTimingReach(BitTiming guess, int bits, double maxShiftBits, double maxLengthChange) {
    const double longest = guess.samplesPerBit * (1.0 + maxLengthChange);
    return guess.firstCentre + (maxShiftBits + bits) * longest;
}
