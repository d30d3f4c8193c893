#pragma once

#include <cstdint>
#include <optional>

namespace quorvel::samples::synthesis {

// How a signal is to depart from its nominal form, to find out how much a receiver
// tolerates. Every field at its default leaves the signal nominal.
struct StressSettings {
    // Peak level in dB relative to the full scale (a sine from 1 to 255 in 8 bits); without it,
    // the panel's levels: FSK at 120, tones at 100 steps about the zero line.
    std::optional<double> levelDbfs;
    // FMS bit rate, or the five-tone and double-tone frequencies, this many percent above
    // nominal; the sample rate stays 44.1 kHz.
    double offsetPercent = 0.0;
    // Level of the upper tone against the lower one in dB: 1800 Hz against 1200 Hz in FSK,
    // the second tone against 675 Hz in a double tone. The louder tone keeps the level.
    double twistDb = 0.0;
    // White Gaussian noise at this ratio of the signal's power (while it sounds) to the
    // noise's, added to the whole file; reproducible from the seed.
    std::optional<double> snrDb;
    std::uint32_t noiseSeed = 1;
    // This many bits of the FMS frames inverted, at distinct positions drawn from the seed;
    // the preamble stays intact.
    int flippedBits = 0;
    std::uint32_t flipSeed = 1;
    // Ones of bit sync ahead of the frame sync, instead of twelve.
    std::optional<int> bitSyncOnes;
    // Width of the samples written: 8 (unsigned, as the panel writes them) or 16 (signed),
    // which carries levels and noise far below what 8 bits can.
    int sampleBits = 8;
};

}  // namespace quorvel::samples::synthesis
