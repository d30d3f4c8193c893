#pragma once

#include <span>

#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// Where the bits of a transmission lie: the sample position of the centre of its first
// frame bit and the bit length in samples (36.75 at 44.1 kHz, so both are fractions).
struct BitTiming {
    double firstCentre = 0.0;
    double samplesPerBit = 0.0;
};

// Fits the timing of the first `bits` bits from `guess`: the first centre within
// `maxShiftBits` of the guess and the bit length within `maxLengthChange` (a fraction) of
// the guess's, chosen so that the bit centres see the largest soft values (they fall towards
// 0 at every change of bit value).
//
// Sender and recorder each run from one crystal, so the bits of a transmission lie on one
// straight line even when the recorder's clock is off by a percent, which over a 26-frame
// short text is more than twelve bits. Fitting that line to all bits heard so far, frame by
// frame, follows the offset while the estimate only grows firmer; a clock corrected bit by
// bit would wander in noise and could slip a whole bit, which the FMS check value does not
// notice (it is a cyclic code, so a frame read one bit off is often a valid frame again).
//
// The first frame searches every candidate. A later frame only refines a line the earlier
// ones placed: over its small range the strength rises smoothly to one peak, which a search
// from a coarse grid down to single steps finds with a sixth of the candidates.
//
// `bitsBefore` (each 0 or 1, in sending order) are known bits right ahead of the first, the
// synchronisation word's: each adds its soft value toward its known sign. A line a bit early
// or late reads the frame's bits about as firmly as the right one, but reads these wrongly.
enum class TimingSearch { kWholeGrid, kCoarseToFine };
BitTiming FitBitTiming(const stages::SampleWindow& soft, BitTiming guess, int bits,
                       double maxShiftBits, double maxLengthChange, TimingSearch search,
                       std::span<const int> bitsBefore = {});

// The furthest stream position FitBitTiming reads with these arguments, so that a streaming
// caller knows how much of the soft signal it needs.
double FitBitTimingReach(BitTiming guess, int bits, double maxShiftBits, double maxLengthChange);

// How well `timing` fits: the sum of the absolute soft values at the centres of its first
// `bits` bits, which FitBitTiming makes largest.
double CentreStrength(const stages::SampleWindow& soft, BitTiming timing, int bits);
// CentreStrength of many candidates at once, to the same last bit: candidate c has its first
// centre at firstCentres[c] and samplesPerBit[c] samples to a bit, and every position read
// lies in the stretch `held`, which holds at most INT_MAX values. How FitBitTiming works out
// its candidates wherever the soft values are at hand.
void CentreStrengths(const stages::SampleWindow::Stretch& held,
                     std::span<const double> firstCentres, std::span<const double> samplesPerBit,
                     int bits, std::span<double> strengths);

}  // namespace quorvel::receive::fms
