#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

// What 8-bit samples can carry of a signal at a given peak: a tone whose peak is less than
// one step is at most a few isolated steps per cycle, and rounding to whole steps is itself noise
// of a twelfth of a step squared, which sets how far below a tone added noise can lie.
// Added noise is held to the limits 0 .. 255, so noise loud enough to clip is refused too.
namespace quorvel::samples::synthesis::sample_headroom {

// Most samples a receiver test may clip: one in a thousand.
inline constexpr double kMostClippedFraction = 0.001;

// The form of a signal's samples: tones (FMS, five-tone calls), a square wave (POCSAG
// baseband), or a call whose siren double tone, two tones of half the peak each, sets the
// noise lower than the call's tones need.
enum class Waveform { kSine, kSquare, kSirenCall };

// Lowest peak level in dBFS that 8-bit samples carry: a tone's peak of one step, or half a
// step for a square wave, which sits at its peak and so rounds to one step throughout.
double LowestLevelDbfs(Waveform waveform);

// Highest signal-to-noise ratio in dB that 8-bit samples carry for `waveform` at `peakSteps`.
double HighestSnrDb(Waveform waveform, double peakSteps);

// Fraction of the samples of `waveform` at `peakSteps` with white noise `snrDb` below its
// power that land beyond the 8-bit limits.
double ClippedFraction(Waveform waveform, double peakSteps, double snrDb);

// Whether `waveform` at `levelDbfs` (or `defaultPeakSteps` without it), with noise at
// `snrDb` if given, fits 8-bit samples; if not, the reason, naming the limit.
Result<void> CheckHeadroom(Waveform waveform, const std::optional<double>& levelDbfs,
                           double defaultPeakSteps, const std::optional<double>& snrDb);

}  // namespace quorvel::samples::synthesis::sample_headroom
