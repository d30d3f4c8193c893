#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// Requires `bytes` to be a sound file as the writer makes it: the 44-byte header of 8-bit
// mono 44.1 kHz PCM, a data size of exactly the bytes that follow it (no pad byte) and a
// RIFF size of the data size + 36. Returns the data size.
std::uint32_t RequireWholeSoundFile(const std::vector<std::uint8_t>& bytes);

// True for the data lengths that a signal has: a telegram of 1 to 26 frames behind the
// preamble, or the one-second five-tone call.
bool IsSignalLength(std::uint32_t dataLength);

}  // namespace quorvel
