#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::receive::stages {

// Windowed-sinc (Blackman) low-pass with unit gain at 0 Hz: 2 * halfTaps + 1 taps, symmetric
// about the middle one. cutoffPerSample is the cutoff in cycles per sample (hertz / rate),
// below 0.5.
std::vector<double> BlackmanLowPassTaps(double cutoffPerSample, std::size_t halfTaps);

}  // namespace quorvel::receive::stages
