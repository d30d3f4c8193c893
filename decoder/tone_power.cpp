/*
 * Measures how strong chosen frequencies are in a block of samples. WindowBlock weights the
 * samples and returns their energy, and the Goertzel functions turn the weighted block into
 * powers. ToneShareScale's factor makes a power comparable with that energy, provided it comes
 * from the same window.
 */
#include "tone_power.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

std::vector<double> HannWindow(std::size_t samples) {
    std::vector<double> window(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        // Dividing by the full count makes the window periodic: 4 samples give 0, 0.5, 1, 0.5.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                         static_cast<double>(samples));
    }
    return window;
}

double ToneShareScale(const std::vector<double>& window) {
    double sum = 0.0, squares = 0.0;
    for (const double w : window) {
        sum += w;
        squares += w * w;
    }
    // For those four weights the sum is 2 and the squares 1.5, giving 0.75.
    return 2.0 * squares / (sum * sum);
}

double WindowBlock(const std::vector<double>& window, std::span<const float> samples,
                   std::vector<double>& block) {
    block.resize(window.size());
    double energy = 0.0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = window[i] * samples[i];
        energy += block[i] * block[i];
    }
    return energy;
}

double GoertzelCoefficient(double hertz, double samplesPerSecond) {
    return 2.0 * std::cos(2.0 * std::numbers::pi * hertz / samplesPerSecond);
}

void GoertzelPowers(const std::vector<double>& block, std::span<const double> coefficients,
                    std::span<double> powers) {
    // Coefficients past the limit are ignored and their powers stay unwritten.
    const std::size_t count = std::min(coefficients.size(), kMaxGoertzelFrequencies);
    std::array<double, kMaxGoertzelFrequencies> s1{}, s2{};
    for (const double x : block) {
        for (std::size_t f = 0; f < count; ++f) {
            const double s0 = x + coefficients[f] * s1[f] - s2[f];
            // The older state must be saved before s1 is overwritten.
            s2[f] = s1[f];
            s1[f] = s0;
        }
    }
    for (std::size_t f = 0; f < count; ++f)
        powers[f] = s1[f] * s1[f] + s2[f] * s2[f] - coefficients[f] * s1[f] * s2[f];
}

double GoertzelPower(const std::vector<double>& block, double coefficient) {
    double s1 = 0.0, s2 = 0.0;
    for (const double x : block) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}
