#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

// What 8- or 16-bit samples can carry of a signal at a given peak: a tone whose peak is less
// than one step is at most a few isolated steps per cycle, and rounding to whole steps is
// itself noise of a twelfth of a step squared, which sets how far below a tone added noise can
// lie. Added noise is held to the format's limits, so noise loud enough to clip is refused too.
namespace quorvel::samples::synthesis::sample_headroom {

// Most samples a receiver test may clip: one in a thousand.
inline constexpr double kMostClippedFraction = 0.001;

// The form of a signal's samples: tones (FMS, five-tone calls), a square wave (POCSAG
// baseband), or a call whose siren double tone, two tones of half the peak each, sets the
// noise lower than the call's tones need.
enum class Waveform { kSine, kSquare, kSirenCall };

// Lowest peak level in dBFS that `sampleBits` samples carry: a tone's peak of one step, or
// half a step for a square wave, which sits at its peak and so rounds to one step throughout
// (8 bits: -42.1 and -48.1 dBFS; 16 bits: -90.3 and -96.3).
double LowestLevelDbfs(Waveform waveform, int sampleBits);

// The rounding to whole steps adds its noise to the noise asked for: a file may hold at most
// this much less signal-to-noise ratio than asked. It is so when the rounding's noise is at
// most 0.26 of the added noise's power, 5.9 dB below it.
inline constexpr double kMostSnrShortfallDb = 1.0;

// Highest signal-to-noise ratio in dB that samples carry for `waveform` at `peakSteps` (in
// the samples' own steps), within kMostSnrShortfallDb: a tone at -60 dBFS in 16 bits 32.2 dB,
// at -32.2 dBFS 60 dB; at -20 dBFS in 8 bits 24.0 dB.
double HighestSnrDb(Waveform waveform, double peakSteps);

// Fraction of the samples of `waveform` at `peakSteps` with white noise `snrDb` below its
// power that land beyond the limits of `sampleBits` samples.
double ClippedFraction(Waveform waveform, double peakSteps, double snrDb, int sampleBits);

// Whether `waveform` at `levelDbfs` (or the panel's `panelSteps` without it), with noise at
// `snrDb` if given, fits `sampleBits` samples; if not, the reason, naming the limit, and
// naming --bits 16 where 16-bit samples would carry what 8-bit ones cannot.
Result<void> CheckHeadroom(Waveform waveform, const std::optional<double>& levelDbfs,
                           double panelSteps, const std::optional<double>& snrDb, int sampleBits);

}  // namespace quorvel::samples::synthesis::sample_headroom
