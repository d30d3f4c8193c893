#include "receive/fms/frame_timing.h"

#include <array>
#include <climits>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "receive/stages/vector_clones.h"

namespace quorvel::receive::fms {

namespace {

constexpr int kSteps = 8;  // each side of the guess, for both the shift and the length
constexpr int kGridSide = 2 * kSteps + 1;

// The soft values of the known bits ahead of the line's first, each toward its bit.
template <typename Values>
double KnownBitsStrength(const Values& soft, BitTiming timing, std::span<const int> bitsBefore) {
    double strength = 0.0;
    const auto count = static_cast<double>(bitsBefore.size());
    for (std::size_t k = 0; k < bitsBefore.size(); ++k) {
        const float value = soft.ValueAt(timing.firstCentre -
                                         (count - static_cast<double>(k)) * timing.samplesPerBit);
        strength += bitsBefore[k] ? value : -value;
    }
    return strength;
}

// Bit by bit, every candidate's value in turn, so that the candidates lie in the lanes of a
// register while each one's sum still runs in the order CentreStrength adds, to the same last
// bit. The reads and the interpolation are SampleWindow::ValueAt's, with positions taken from
// the first value held: the difference of a position and a whole number below it is exact,
// and with at most INT_MAX values held its whole part fits an int, which vectorises where a
// 64-bit one does not.
VECTOR_LOOP void SideBySideStrengthsLoop(const float* values, double base,
                                         const double* firstCentres, const double* samplesPerBit,
                                         int count, int bits, double* strengths) {
    for (int c = 0; c < count; ++c) strengths[c] = 0.0;
    for (int k = 0; k < bits; ++k) {
        for (int c = 0; c < count; ++c) {
            const double held = (firstCentres[c] + k * samplesPerBit[c]) - base;
            const int index = static_cast<int>(held);  // floor, as held >= 0
            const double value = values[index];
            const double next = values[index + 1];
            const auto interpolated =
                static_cast<float>(value + (held - static_cast<double>(index)) * (next - value));
            strengths[c] += std::fabs(interpolated);
        }
    }
}

VECTOR_WIDE void SideBySideStrengthsWide(const float* values, double base,
                                         const double* firstCentres, const double* samplesPerBit,
                                         int count, int bits, double* strengths) {
    return SideBySideStrengthsLoop(values, base, firstCentres, samplesPerBit, count, bits,
                                   strengths);
}

void SideBySideStrengths(const float* values, double base, const double* firstCentres,
                         const double* samplesPerBit, int count, int bits, double* strengths) {
    if (stages::WideVectors())
        return SideBySideStrengthsWide(values, base, firstCentres, samplesPerBit, count, bits,
                                       strengths);
    return SideBySideStrengthsLoop(values, base, firstCentres, samplesPerBit, count, bits,
                                   strengths);
}

// The candidates: shifts and lengths in kSteps steps either side of the guess, each
// candidate's strength worked out once.
template <typename Values>
class TimingGrid {
public:
    TimingGrid(const Values& soft, BitTiming guess, int bits, double maxShiftBits,
               double maxLengthChange, std::span<const int> bitsBefore)
        : m_soft(soft),
          m_guess(guess),
          m_bits(bits),
          m_maxShiftBits(maxShiftBits),
          m_maxLengthChange(maxLengthChange),
          m_bitsBefore(bitsBefore) {
        for (auto& row : m_strength) row.fill(-1.0);
    }

    BitTiming Candidate(int l, int s) const {
        const double length = m_guess.samplesPerBit * (1.0 + m_maxLengthChange * l / kSteps);
        return {m_guess.firstCentre + m_maxShiftBits * s / kSteps * length, length};
    }

    // Works out the strengths of the candidates (l, s) not yet known, side by side where the
    // values are read from a held stretch.
    void Prepare(const std::vector<std::pair<int, int>>& cells) {
        std::array<double, kGridSide * kGridSide> firsts{}, lengths{}, strengths{};
        std::array<double*, kGridSide * kGridSide> slots{};
        std::size_t count = 0;
        for (const auto& [l, s] : cells) {
            double& strength = Slot(l, s);
            if (strength >= 0.0) continue;
            if constexpr (std::is_same_v<Values, stages::SampleWindow::Stretch>) {
                const BitTiming candidate = Candidate(l, s);
                firsts[count] = candidate.firstCentre;
                lengths[count] = candidate.samplesPerBit;
                slots[count++] = &strength;
                strength = 0.0;  // claimed, should the cell come twice
            } else {
                strength = CentreStrength(m_soft, Candidate(l, s), m_bits) +
                           KnownBitsStrength(m_soft, Candidate(l, s), m_bitsBefore);
            }
        }
        if constexpr (std::is_same_v<Values, stages::SampleWindow::Stretch>) {
            CentreStrengths(m_soft, std::span(firsts).first(count), std::span(lengths).first(count),
                            m_bits, strengths);
            for (std::size_t c = 0; c < count; ++c) {
                *slots[c] =
                    strengths[c] + KnownBitsStrength(m_soft, {firsts[c], lengths[c]}, m_bitsBefore);
            }
        }
    }

    // True when candidate (l, s) beats (bestL, bestS): stronger, or as strong and first in the
    // order of lengths, then shifts. Both must have been prepared.
    bool Beats(int l, int s, int bestL, int bestS) {
        const double strength = Slot(l, s), best = Slot(bestL, bestS);
        return strength > best || (strength == best && (l < bestL || (l == bestL && s < bestS)));
    }

private:
    double& Slot(int l, int s) {
        return m_strength[static_cast<std::size_t>(l + kSteps)]
                         [static_cast<std::size_t>(s + kSteps)];
    }

    const Values& m_soft;
    BitTiming m_guess;
    int m_bits;
    double m_maxShiftBits;
    double m_maxLengthChange;
    std::span<const int> m_bitsBefore;
    std::array<std::array<double, kGridSide>, kGridSide> m_strength{};
};

template <typename Values>
BitTiming BestTiming(TimingGrid<Values>& grid, TimingSearch search) {
    int bestL = -kSteps, bestS = -kSteps;
    const int coarseStride = search == TimingSearch::kWholeGrid ? 1 : kSteps / 2;
    std::vector<std::pair<int, int>> cells;
    for (int l = -kSteps; l <= kSteps; l += coarseStride) {
        for (int s = -kSteps; s <= kSteps; s += coarseStride) cells.emplace_back(l, s);
    }
    grid.Prepare(cells);
    for (const auto& [l, s] : cells) {
        if (grid.Beats(l, s, bestL, bestS)) bestL = l, bestS = s;
    }
    // Climbs from the best coarse candidate with ever finer steps until no neighbour is better.
    for (int stride = coarseStride / 2; stride >= 1; stride /= 2) {
        for (bool moved = true; moved;) {
            moved = false;
            const int centreL = bestL, centreS = bestS;
            cells.clear();
            for (int l = centreL - stride; l <= centreL + stride; l += stride) {
                for (int s = centreS - stride; s <= centreS + stride; s += stride) {
                    if (l >= -kSteps && l <= kSteps && s >= -kSteps && s <= kSteps) {
                        cells.emplace_back(l, s);
                    }
                }
            }
            grid.Prepare(cells);
            for (const auto& [l, s] : cells) {
                if (grid.Beats(l, s, bestL, bestS)) bestL = l, bestS = s, moved = true;
            }
        }
    }
    return grid.Candidate(bestL, bestS);
}

}  // namespace

double CentreStrength(const stages::SampleWindow& soft, BitTiming timing, int bits) {
    double strength = 0.0;
    for (int k = 0; k < bits; ++k) {
        strength += std::fabs(soft.ValueAt(timing.firstCentre + k * timing.samplesPerBit));
    }
    return strength;
}

void CentreStrengths(const stages::SampleWindow::Stretch& held,
                     std::span<const double> firstCentres, std::span<const double> samplesPerBit,
                     int bits, std::span<double> strengths) {
    SideBySideStrengths(held.Values(), static_cast<double>(held.Base()), firstCentres.data(),
                        samplesPerBit.data(), static_cast<int>(firstCentres.size()), bits,
                        strengths.data());
}

BitTiming FitBitTiming(const stages::SampleWindow& soft, BitTiming guess, int bits,
                       double maxShiftBits, double maxLengthChange, TimingSearch search,
                       std::span<const int> bitsBefore) {
    // Each candidate reads every bit, so the reads go without checks where they can.
    const double first =
        guess.firstCentre - (maxShiftBits + static_cast<double>(bitsBefore.size())) *
                                guess.samplesPerBit * (1.0 + maxLengthChange);
    if (soft.Held() <= INT_MAX &&
        soft.Holds(first, FitBitTimingReach(guess, bits, maxShiftBits, maxLengthChange))) {
        const stages::SampleWindow::Stretch held = soft.HeldStretch();
        TimingGrid grid(held, guess, bits, maxShiftBits, maxLengthChange, bitsBefore);
        return BestTiming(grid, search);
    }
    TimingGrid grid(soft, guess, bits, maxShiftBits, maxLengthChange, bitsBefore);
    return BestTiming(grid, search);
}

double FitBitTimingReach(BitTiming guess, int bits, double maxShiftBits, double maxLengthChange) {
    const double longest = guess.samplesPerBit * (1.0 + maxLengthChange);
    return guess.firstCentre + (maxShiftBits + bits) * longest;
}

}  // namespace quorvel::receive::fms
