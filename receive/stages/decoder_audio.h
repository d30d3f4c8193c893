#pragma once

#include <cstdint>
#include <vector>

namespace quorvel::receive::stages {

// Audio as the decoders read it: one channel, samples scaled to -1 .. +1.
struct DecoderAudio {
    std::vector<float> samples;
    double samplesPerSecond = 0.0;
};

// The rates decode takes: the FSK correlators need at least 8000 samples per second for the
// 1800 Hz tone; above 48000 the streaming decoder decimates before its stages.
inline constexpr std::uint32_t kMinDecodeRate = 8000;
inline constexpr std::uint32_t kMaxDecodeRate = 192000;
// The rate at which receivers pipe raw audio.
inline constexpr std::uint32_t kRawDefaultRate = 22050;

}  // namespace quorvel::receive::stages
