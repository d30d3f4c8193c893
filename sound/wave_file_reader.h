#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorvel::sound {

// The PCM content of a RIFF/WAVE file: its format and its sample bytes as stored
// (interleaved, little-endian; 8-bit samples unsigned, wider ones signed).
struct WaveContent {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> data;
};

// Parses a WAVE file held in memory. Fails when the bytes are no RIFF/WAVE file with PCM
// data. A data chunk that is shorter than its header declares is taken as far as it goes.
Result<WaveContent> ParseWaveFile(const std::vector<std::uint8_t>& bytes);

// Reads and parses a WAVE file from disk.
Result<WaveContent> ReadWaveFile(const std::string& fileName);

}  // namespace quorvel::sound
