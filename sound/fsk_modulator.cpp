#include "fsk_modulator.h"

#include <array>
#include <cmath>

namespace {

// The double nearest to 1/36.75: the position of a sample in bit lengths.
constexpr double kBitStep = 0.027210884353741496;
// Pi to ten decimals, not the full-precision value: receivers and recorded reference
// transmissions were made with exactly this factor, so it must not be "improved".
constexpr double kPhaseFactor = 3.1415926535;
constexpr double kZeroLine = 128.0;
constexpr int kBitsPerNibble = 4;

// The sine of every sample of a nibble, for a 0 bit and for a 1 bit, and where in the
// nibble each bit starts. A sample depends only on its place in the nibble, its bit's value
// and the amplitude, so the 294 sines are made once, by the very expression that used to
// make them per sample: every sample comes out bit for bit as before, at a fraction of the
// cost.
struct NibbleSines {
    std::array<double, kNibbleSamples> sine[2];
    // Sample positions at which bits 0 to 3 start, and the end of the nibble.
    std::array<std::size_t, kBitsPerNibble + 1> bitStart;
};

NibbleSines MakeNibbleSines() {
    NibbleSines table{};
    int bit = 0;
    for (int i = 0; i < kNibbleSamples; ++i) {
        const double d = i * kBitStep;
        const int k = static_cast<int>(d);
        const double frac = d - k;
        if (k != bit) {
            bit = k;
            table.bitStart[static_cast<std::size_t>(k)] = static_cast<std::size_t>(i);
        }
        for (std::uint8_t b = 0; b < 2; ++b) {
            // (3 - b) half cycles per bit: 3 for 1800 Hz, 2 for 1200 Hz; multiplied in this
            // order so every sample comes out bit for bit the same.
            const double x = ((3 - b) * frac) * kPhaseFactor;
            table.sine[b][static_cast<std::size_t>(i)] = std::sin(x);
        }
    }
    table.bitStart[kBitsPerNibble] = kNibbleSamples;
    return table;
}

const NibbleSines& Sines() {
    static const NibbleSines table = MakeNibbleSines();
    return table;
}

}  // namespace

double ModulateNibble(std::uint8_t nibble, std::uint8_t* samples, std::int32_t position,
                      std::uint8_t& previousBit, double amplitude) {
    const NibbleSines& table = Sines();
    std::uint8_t* out = samples + position;
    for (std::size_t bit = 0; bit < kBitsPerNibble; ++bit) {
        // A 0 bit ends half a cycle off, so the bit after it starts with the sign flipped.
        if (previousBit == 0) amplitude = -amplitude;
        const auto b = static_cast<std::uint8_t>((nibble >> bit) & 1u);
        previousBit = b;
        const std::array<double, kNibbleSamples>& sine = table.sine[b];
        for (std::size_t i = table.bitStart[bit]; i < table.bitStart[bit + 1]; ++i) {
            out[i] = static_cast<std::uint8_t>(amplitude * sine[i] + kZeroLine);
        }
    }
    return amplitude;
}
