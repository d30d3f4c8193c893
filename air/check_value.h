#pragma once

#include <cstdint>
#include <span>

namespace quorvel::air {

// The FMS 7-bit CRC over positions 0 to 9 of a frame (only their low four bits), with the
// generator x^7 + x^6 + x^2 + 1. Returns the packed check byte: its upper nibble belongs in
// position 10 and its lower nibble in position 11, each already bit-reversed for sending
// least significant bit first. `frame` must hold at least 10 cells; only 0 to 9 are read.
std::uint8_t ComputeCheckValue(std::span<const std::uint8_t> frame);

// Stores the check nibbles of positions 0 to 9 into positions 10 and 11 of the frame.
void StoreCheckNibbles(std::span<std::uint8_t, 12> frame);

}  // namespace quorvel::air
