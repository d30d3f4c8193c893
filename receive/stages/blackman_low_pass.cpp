#include "receive/stages/blackman_low_pass.h"

#include <cmath>
#include <numbers>

namespace quorvel::receive::stages {

std::vector<double> BlackmanLowPassTaps(double cutoffPerSample, std::size_t halfTaps) {
    std::vector<double> taps(2 * halfTaps + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double offset = static_cast<double>(k) - static_cast<double>(halfTaps);
        const double x = 2.0 * cutoffPerSample * offset;
        const double sinc =
            offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase =
            2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps.size() - 1);
        taps[k] = sinc * (0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase));
        sum += taps[k];
    }
    for (double& tap : taps) tap /= sum;
    return taps;
}

}  // namespace quorvel::receive::stages
