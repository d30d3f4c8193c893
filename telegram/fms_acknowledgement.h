#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "air/telegram_buffer.h"

namespace quorvel::telegram {

// An FMS telegram is acknowledged by the same telegram sent back with the direction flag
// (bit 1 of position 9) flipped: the control centre re-transmits a vehicle's status towards
// the vehicle, and a vehicle re-transmits a telegram sent to it towards the control centre.
// Senders build acknowledgements and receivers recognise them by this one definition.

using FrameNibbles = std::array<std::uint8_t, air::kFrameCells>;

// The acknowledgement of `telegram` (positions 0 to 9 read, only their low four bits): the
// same positions with the direction flipped, and its own check nibbles.
FrameNibbles BuildAcknowledgement(std::span<const std::uint8_t, air::kFrameCells> telegram);

// True when positions 0 to 9 of `reply` are those of the acknowledgement of `telegram`.
bool Acknowledges(std::span<const std::uint8_t, air::kFrameCells> reply,
                  std::span<const std::uint8_t, air::kFrameCells> telegram);

}  // namespace quorvel::telegram
