#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Takes the audio out of the bytes of a WAVE file: PCM with 8-bit (unsigned) or 16-bit
// (signed) samples, one or two channels (of two, the first is read), 8000 to 192000 samples
// per second. Returns false with a reason for people in `error` for anything else.
bool LoadWaveAudio(const std::vector<std::uint8_t>& bytes, DecoderAudio& audio, std::string& error);

// Takes raw signed 16-bit little-endian mono samples at `samplesPerSecond` (8000 to 192000);
// an odd last byte is ignored. Returns false with a reason in `error` for a rate outside
// that range.
bool LoadRawAudio(const std::vector<std::uint8_t>& bytes, std::uint32_t samplesPerSecond,
                  DecoderAudio& audio, std::string& error);
