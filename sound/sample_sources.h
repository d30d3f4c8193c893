#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/byte_input.h"
#include "sound/sample_source.h"

// A RIFF/WAVE stream, read front to back: 8-, 16-, 24- or 32-bit PCM or 32-bit float, also
// as WAVE_FORMAT_EXTENSIBLE, any number of channels (the first is read) at the rate of its
// header. The data chunk ends where its header says or where the input ends, whichever
// comes first. Returns nullptr with a reason in `error` when the header is no such format.
std::unique_ptr<SampleSource> OpenWaveSource(std::unique_ptr<ByteInput> input, std::string& error);

// Raw signed 16-bit little-endian mono samples at `samplesPerSecond`; an odd last byte is
// ignored.
std::unique_ptr<SampleSource> OpenRawSource(std::unique_ptr<ByteInput> input,
                                            std::uint32_t samplesPerSecond);

// The rates a sound device is recorded at: the highest it offers in this range.
inline constexpr std::uint32_t kMinCaptureRate = 8000;
inline constexpr std::uint32_t kMaxCaptureRate = 48000;

// Records from a sound input: ALSA capture on Linux (`device` names the PCM, "default" when
// empty), the wave-in device on Windows (`device` is the start of a device's name, the
// system's default input when empty). Mono or the first channel. Returns nullptr with a
// one-line reason in `error` (which does not repeat the name) when the device is missing or busy.
std::unique_ptr<SampleSource> OpenCaptureSource(const std::string& device, std::string& error);
