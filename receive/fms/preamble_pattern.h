#pragma once

#include <cstddef>

#include "receive/fms/frame_timing.h"
#include "receive/fms/fsk_discriminator.h"

namespace quorvel::receive::fms {

// The preamble's bit pattern in the soft bits, as the start search and the transmission
// reader look for it.

// The mean soft value along the pattern's twenty bit centres, each with the sign of its bit;
// a clean signal gives about 0.42.
float PatternScore(const FskSoftSignal& signal, double firstCentre);

// A recording may start inside the bit sync (a squelch or a voice-triggered recorder opens
// late): then only the later bits are heard. The pattern is looked for as a whole first and,
// failing that, from this bit on, so that up to six of the twelve bit-sync ones may be missing.
inline constexpr std::size_t kLateStartBit = 6;

// How closely a start must follow the pattern: its bits from `firstBit` on with at most so
// many wrong, and the waveform over those bits (noise alone reaches a correlation of about
// 0.25 over the whole preamble at the lowest rate, a signal 0.4 at an SNR of -7 dB).
struct PatternLimits {
    std::size_t firstBit;
    int maxErrors;
    int maxSyncErrors;
    double minMatch;
};
inline constexpr PatternLimits kWholePattern{0, 2, 1, 0.4};
// Fewer bits tell a start from noise less well: a late start needs every bit heard right and
// a closer waveform match.
inline constexpr PatternLimits kLatePattern{kLateStartBit, 0, 0, 0.5};

// True when the soft bits from bit `limits.firstBit` on follow the pattern within the limits.
bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre, const PatternLimits& limits);

// A start found at a peak of the pattern's score may lie up to this many bits either way of it
// (in strong noise the pattern fits a bit or two early or late as well).
inline constexpr std::size_t kStartShiftBits = 2;

// False when no start within `spread` samples of `firstCentre`, moved by up to
// kStartShiftBits whole bits either way, can have bits that match the whole or the late
// pattern: each bit's interpolated value lies between the values of the samples around it,
// so a bit whose samples all have the wrong sign is wrong wherever in the spread its centre
// falls. A cheap test that spares the search for a start most of the chance peaks of noise.
bool PatternMayMatchNear(const FskSoftSignal& signal, double firstCentre, double spread);

// How well the soft bits at the eight bit centres ahead of `frame`'s first one follow the
// synchronisation word, when the centres are moved `shiftBits` whole bits along the line: the
// mean soft value with the sign of each bit.
float SyncWordScore(const FskSoftSignal& signal, BitTiming frame, int shiftBits);

}  // namespace quorvel::receive::fms
