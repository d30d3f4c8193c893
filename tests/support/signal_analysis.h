#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

// Measurements on 8-bit 44.1 kHz samples, made independently of the synthesis under test.

// A stretch of the samples, [first, first + count), about the zero line 128.
std::vector<double> Centred(const std::vector<std::uint8_t>& samples, std::size_t first,
                            std::size_t count);

// Amplitude of the component at `hertz`: twice the magnitude of the mean of x[n] e^(-jwn).
double ToneAmplitude(const std::vector<double>& x, double hertz);

// The frequency within `searchHertz` of `guessHertz` where ToneAmplitude peaks, found to
// about a thousandth of a hertz.
double PeakFrequency(const std::vector<double>& x, double guessHertz, double searchHertz);

// Largest distance from the zero line, in dB against the 8-bit full scale of 127 steps.
double PeakDbfs(const std::vector<double>& x);

double MeanSquare(const std::vector<double>& x);

// Indexes of the first and last sample off the zero line; first > last when all are on it.
std::size_t FirstSounding(const std::vector<std::uint8_t>& samples);
std::size_t LastSounding(const std::vector<std::uint8_t>& samples);

// FSK bits read back by comparing, over each bit's time, the 1200 Hz against the 1800 Hz
// component: `count` bits from sample `first` at `bitsPerSecond`.
std::vector<int> ReadFskBits(const std::vector<std::uint8_t>& samples, double first,
                             double bitsPerSecond, std::size_t count);

}  // namespace quorvel
