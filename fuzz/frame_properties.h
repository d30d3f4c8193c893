#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// True when a built frame is correct on the air: positions 10 and 11 hold the check nibbles
// of positions 0 to 9 as ComputeCheckValue gives them, position 11 is at most 7 (slot 47 is
// always 0), and the first 47 bit slots, read as a polynomial with the first slot of
// highest degree, are divisible by the FMS generator x^7 + x^6 + x^2 + 1. The division is
// done bit by bit, independently of the register procedure.
bool FrameCheckHolds(std::span<const std::uint8_t, 12> frame);

// The two nibbles that a two-digit panel field gives: bits 4 to 7 and bits 0 to 3 of its
// parsed value.
std::uint8_t FirstFieldNibble(std::uint32_t value);
std::uint8_t SecondFieldNibble(std::uint32_t value);

}  // namespace quorvel
