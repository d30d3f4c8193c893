#include "fsk_modulator.h"

#include <cmath>

namespace {

// The double nearest to 1/36.75: the position of a sample in bit lengths.
constexpr double kBitStep = 0.027210884353741496;
// Pi to ten decimals, not the full-precision value: receivers and recorded reference
// transmissions were made with exactly this factor, so it must not be "improved".
constexpr double kPhaseFactor = 3.1415926535;
constexpr double kZeroLine = 128.0;

}  // namespace

double ModulateNibble(std::uint8_t nibble, std::uint8_t* samples, std::int32_t position,
                      std::uint8_t& previousBit, double amplitude) {
    for (int i = 0; i < kNibbleSamples; ++i) {
        const double d = i * kBitStep;
        const int k = static_cast<int>(d);
        const double frac = d - k;
        // A 0 bit ends half a cycle off, so the bit after it starts with the sign flipped.
        const bool firstSampleOfBit = i == 0 || i == 37 || i == 74 || i == 111;
        if (firstSampleOfBit && previousBit == 0) amplitude = -amplitude;

        const auto b = static_cast<std::uint8_t>((nibble >> k) & 1u);
        previousBit = b;
        // (3 - b) half cycles per bit: 3 for 1800 Hz, 2 for 1200 Hz; multiplied in this
        // order so every sample comes out bit for bit the same.
        const double x = ((3 - b) * frac) * kPhaseFactor;
        samples[position + i] = static_cast<std::uint8_t>(amplitude * std::sin(x) + kZeroLine);
    }
    return amplitude;
}
