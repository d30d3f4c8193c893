#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::sound {

// The PCM content of a RIFF/WAVE file: its format and its sample bytes as stored
// (interleaved, little-endian; 8-bit samples unsigned, wider ones signed).
struct WaveContent {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> data;
};

// Parses a WAVE file held in memory. Returns false, with a reason for people in `error`,
// when the bytes are no RIFF/WAVE file with PCM data. A data chunk that is shorter than its
// header declares is taken as far as it goes.
bool ParseWaveFile(const std::vector<std::uint8_t>& bytes, WaveContent& content,
                   std::string& error);

// Reads and parses a WAVE file from disk.
bool ReadWaveFile(const std::string& fileName, WaveContent& content, std::string& error);

}  // namespace quorvel::sound
