#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "samples/synthesis/signal_builder.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::samples::synthesis {

// The widths of the samples written: the panel's unsigned 8 bits (zero line 128), or signed
// 16 bits (zero line 0), little-endian.
inline constexpr int kPanelSampleBits = 8;
inline constexpr int kWideSampleBits = 16;

// The full scale in steps of `sampleBits` samples: a sine of this amplitude about the zero
// line reaches 1 and 255 (8 bits), -32767 and 32767 (16 bits).
double FullScaleSteps(int sampleBits);
// The panel's levels in 8-bit steps, kept for the parametric signals when no level is asked
// for (at the same dBFS in 16 bits).
inline constexpr double kPanelFskSteps = 120.0;
inline constexpr double kPanelToneSteps = 100.0;

// Peak amplitude in steps of `sampleBits` samples: `levelDbfs` below full scale, or the
// panel's level `panelSteps` (in 8-bit steps).
double PeakSteps(const std::optional<double>& levelDbfs, double panelSteps, int sampleBits);

// The built signal as the bytes of `sampleBits` samples: scaled so that 1.0 is `peakSteps`,
// white Gaussian noise added over the whole length when `snrDb` is given (its power that far
// below the mean power of the sounding samples, drawn from `noiseSeed`), then rounded to the
// nearest step about the zero line and held to the format's limits (0 .. 255 or -32768 ..
// 32767).
std::vector<std::uint8_t> FinishSignal(const SignalBuilder& signal, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed,
                                       int sampleBits);
// The same for full-scale samples made elsewhere, `soundingSamples` of which sound.
std::vector<std::uint8_t> FinishSignal(const std::vector<double>& samples,
                                       std::size_t soundingSamples, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed,
                                       int sampleBits);

// The bytes of `seconds` of silence in `sampleBits` samples at `samplesPerSecond`.
std::vector<std::uint8_t> SilenceBytes(double seconds, std::uint32_t samplesPerSecond,
                                       int sampleBits);

}  // namespace quorvel::samples::synthesis
