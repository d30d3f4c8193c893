#pragma once

#include <cstddef>
#include <span>
#include <vector>

// The pieces the tone detectors share: a Hann window over a block, and the power of one
// frequency in the windowed block by the Goertzel recursion.

// The window's weights for a block of `samples`.
std::vector<double> HannWindow(std::size_t samples);

// What turns a block's power at a frequency into its share of the block's energy: a pure
// tone on a bin gives |X|^2 = (a/2 sum w)^2 against a block energy a^2/2 sum w^2.
double ToneShareScale(const std::vector<double>& window);

// Fills `block` with the first window.size() samples weighted by the window; returns the
// weighted block's energy.
double WindowBlock(const std::vector<double>& window, std::span<const float> samples,
                   std::vector<double>& block);

// 2 cos(2 pi f / rate), the Goertzel recursion's coefficient for `hertz`.
double GoertzelCoefficient(double hertz, double samplesPerSecond);

// The squared magnitude of the block's spectrum at the coefficient's frequency.
double GoertzelPower(const std::vector<double>& block, double coefficient);

// The same for up to kMaxGoertzelFrequencies coefficients at once, each power exactly as
// GoertzelPower gives it: one pass over the block steps every recursion side by side, which
// the compiler turns into vector operations.
inline constexpr std::size_t kMaxGoertzelFrequencies = 48;
void GoertzelPowers(const std::vector<double>& block, std::span<const double> coefficients,
                    std::span<double> powers);
