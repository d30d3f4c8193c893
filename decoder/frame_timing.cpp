#include "frame_timing.h"

#include <array>
#include <cmath>

namespace {

constexpr int kSteps = 8;  // each side of the guess, for both the shift and the length

template <typename Values>
double CentreStrength(const Values& soft, BitTiming timing, int bits) {
    double strength = 0.0;
    for (int k = 0; k < bits; ++k) {
        strength += std::fabs(soft.ValueAt(timing.firstCentre + k * timing.samplesPerBit));
    }
    return strength;
}

// The candidates: shifts and lengths in kSteps steps either side of the guess, each
// candidate's strength worked out once.
template <typename Values>
class TimingGrid {
public:
    TimingGrid(const Values& soft, BitTiming guess, int bits, double maxShiftBits,
               double maxLengthChange)
        : m_soft(soft),
          m_guess(guess),
          m_bits(bits),
          m_maxShiftBits(maxShiftBits),
          m_maxLengthChange(maxLengthChange) {
        for (auto& row : m_strength) row.fill(-1.0);
    }

    BitTiming Candidate(int l, int s) const {
        const double length = m_guess.samplesPerBit * (1.0 + m_maxLengthChange * l / kSteps);
        return {m_guess.firstCentre + m_maxShiftBits * s / kSteps * length, length};
    }

    // True when candidate (l, s) beats (bestL, bestS): stronger, or as strong and first in the
    // order of lengths, then shifts.
    bool Beats(int l, int s, int bestL, int bestS) {
        const double strength = Strength(l, s), best = Strength(bestL, bestS);
        return strength > best || (strength == best && (l < bestL || (l == bestL && s < bestS)));
    }

private:
    double Strength(int l, int s) {
        double& strength =
            m_strength[static_cast<std::size_t>(l + kSteps)][static_cast<std::size_t>(s + kSteps)];
        if (strength < 0.0) strength = CentreStrength(m_soft, Candidate(l, s), m_bits);
        return strength;
    }

    const Values& m_soft;
    BitTiming m_guess;
    int m_bits;
    double m_maxShiftBits;
    double m_maxLengthChange;
    std::array<std::array<double, 2 * kSteps + 1>, 2 * kSteps + 1> m_strength{};
};

template <typename Values>
BitTiming BestTiming(TimingGrid<Values>& grid, TimingSearch search) {
    int bestL = -kSteps, bestS = -kSteps;
    const int coarseStride = search == TimingSearch::kWholeGrid ? 1 : kSteps / 2;
    for (int l = -kSteps; l <= kSteps; l += coarseStride) {
        for (int s = -kSteps; s <= kSteps; s += coarseStride) {
            if (grid.Beats(l, s, bestL, bestS)) bestL = l, bestS = s;
        }
    }
    // Climbs from the best coarse candidate with ever finer steps until no neighbour is better.
    for (int stride = coarseStride / 2; stride >= 1; stride /= 2) {
        for (bool moved = true; moved;) {
            moved = false;
            const int centreL = bestL, centreS = bestS;
            for (int l = centreL - stride; l <= centreL + stride; l += stride) {
                for (int s = centreS - stride; s <= centreS + stride; s += stride) {
                    if (l < -kSteps || l > kSteps || s < -kSteps || s > kSteps) continue;
                    if (grid.Beats(l, s, bestL, bestS)) bestL = l, bestS = s, moved = true;
                }
            }
        }
    }
    return grid.Candidate(bestL, bestS);
}

}  // namespace

BitTiming FitBitTiming(const SampleWindow& soft, BitTiming guess, int bits, double maxShiftBits,
                       double maxLengthChange, TimingSearch search) {
    // Each candidate reads every bit, so the reads go without checks where they can.
    const double first =
        guess.firstCentre - maxShiftBits * guess.samplesPerBit * (1.0 + maxLengthChange);
    if (soft.Holds(first, FitBitTimingReach(guess, bits, maxShiftBits, maxLengthChange))) {
        const SampleWindow::Stretch held = soft.HeldStretch();
        TimingGrid grid(held, guess, bits, maxShiftBits, maxLengthChange);
        return BestTiming(grid, search);
    }
    TimingGrid grid(soft, guess, bits, maxShiftBits, maxLengthChange);
    return BestTiming(grid, search);
}

double FitBitTimingReach(BitTiming guess, int bits, double maxShiftBits, double maxLengthChange) {
    const double longest = guess.samplesPerBit * (1.0 + maxLengthChange);
    return guess.firstCentre + (maxShiftBits + bits) * longest;
}
