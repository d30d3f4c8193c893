#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "samples/synthesis/signal_builder.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::samples::synthesis {

// The 8-bit full scale: a sine of this amplitude about the zero line reaches 1 and 255.
inline constexpr double kFullScaleSteps = 127.0;
// The panel's levels, kept for the parametric signals when no level is asked for.
inline constexpr double kPanelFskSteps = 120.0;
inline constexpr double kPanelToneSteps = 100.0;

// Peak amplitude in 8-bit steps: `levelDbfs` below full scale, or `defaultSteps`.
double PeakSteps(const std::optional<double>& levelDbfs, double defaultSteps);

// The built signal as unsigned 8-bit samples: scaled so that 1.0 is `peakSteps`, white
// Gaussian noise added over the whole length when `snrDb` is given (its power that far
// below the mean power of the sounding samples, drawn from `noiseSeed`), then rounded to the
// nearest step about the zero line 128 and held to 0 .. 255.
std::vector<std::uint8_t> FinishSignal(const SignalBuilder& signal, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed);
// The same for full-scale samples made elsewhere, `soundingSamples` of which sound.
std::vector<std::uint8_t> FinishSignal(const std::vector<double>& samples,
                                       std::size_t soundingSamples, double peakSteps,
                                       const std::optional<double>& snrDb, std::uint32_t noiseSeed);

}  // namespace quorvel::samples::synthesis
