#include "samples/fsk_modulator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::samples {

namespace {

// The double nearest to 1/36.75: the position of a sample in bit lengths.
constexpr double kBitStep = 0.027210884353741496;
// Pi to ten decimals, not the full-precision value: receivers and recorded reference
// transmissions were made with exactly this factor, so it must not be "improved".
constexpr double kPhaseFactor = 3.1415926535;
constexpr double kZeroLine = 128.0;
constexpr int kBitsPerNibble = 4;

using NibbleSamples = std::array<std::uint8_t, kNibbleSamples>;

// A sample depends only on its place in the nibble, its bit's value and the amplitude. So
// the 294 sines of a nibble (147 places, two bit values) are made once, by the very
// expression that used to make them per sample, and with them the samples of the two
// amplitudes a transmission uses, +120 and -120: every sample comes out bit for bit as
// before, at a fraction of the cost. Silence and any other amplitude are made from the
// sines.
struct NibbleTable {
    std::array<double, kNibbleSamples> sine[2];
    NibbleSamples positive[2];  // amplitude +kStartAmplitude
    NibbleSamples negative[2];  // amplitude -kStartAmplitude
    // Sample positions at which bits 0 to 3 start, and the end of the nibble.
    std::array<std::size_t, kBitsPerNibble + 1> bitStart;
};

std::uint8_t Sample(double amplitude, double sine) {
    return static_cast<std::uint8_t>(amplitude * sine + kZeroLine);
}

NibbleTable MakeNibbleTable() {
    NibbleTable table{};
    int bit = 0;
    for (int i = 0; i < kNibbleSamples; ++i) {
        const auto place = static_cast<std::size_t>(i);
        const double d = i * kBitStep;
        const int k = static_cast<int>(d);
        const double frac = d - k;
        if (k != bit) {
            bit = k;
            table.bitStart[static_cast<std::size_t>(k)] = place;
        }
        for (std::uint8_t b = 0; b < 2; ++b) {
            // (3 - b) half cycles per bit: 3 for 1800 Hz, 2 for 1200 Hz; multiplied in this
            // order so every sample comes out bit for bit the same.
            const double x = ((3 - b) * frac) * kPhaseFactor;
            table.sine[b][place] = std::sin(x);
            table.positive[b][place] = Sample(kStartAmplitude, table.sine[b][place]);
            table.negative[b][place] = Sample(-kStartAmplitude, table.sine[b][place]);
        }
    }
    table.bitStart[kBitsPerNibble] = kNibbleSamples;
    return table;
}

const NibbleTable& Table() {
    static const NibbleTable table = MakeNibbleTable();
    return table;
}

}  // namespace

double ModulateNibble(std::uint8_t nibble, std::uint8_t* samples, std::int32_t position,
                      std::uint8_t& previousBit, double amplitude) {
    const NibbleTable& table = Table();
    std::uint8_t* out = samples + position;
    for (std::size_t bit = 0; bit < kBitsPerNibble; ++bit) {
        // A 0 bit ends half a cycle off, so the bit after it starts with the sign flipped.
        if (previousBit == 0) amplitude = -amplitude;
        const auto b = static_cast<std::uint8_t>((nibble >> bit) & 1u);
        previousBit = b;
        const std::size_t begin = table.bitStart[bit];
        const std::size_t end = table.bitStart[bit + 1];
        if (amplitude == kStartAmplitude || amplitude == -kStartAmplitude) {
            const NibbleSamples& made = amplitude > 0 ? table.positive[b] : table.negative[b];
            std::copy(made.begin() + static_cast<std::ptrdiff_t>(begin),
                      made.begin() + static_cast<std::ptrdiff_t>(end), out + begin);
        } else {
            for (std::size_t i = begin; i < end; ++i) out[i] = Sample(amplitude, table.sine[b][i]);
        }
    }
    return amplitude;
}

}  // namespace quorvel::samples
