#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "air/fms_air_format.h"

namespace quorvel::air {

// FMS telegrams are laid out as nibble cells: one unsigned byte per nibble, of which only
// the low four bits are sent and enter the check value.
inline constexpr std::size_t kFrameCells = kFmsFrameNibbles;
inline constexpr std::size_t kTelegramBufferCells = 320;
// Frames start at multiples of 12, so 26 whole frames fit; cells 312 to 319 stay unused.
inline constexpr int kMaxFrames = static_cast<int>(kTelegramBufferCells / kFrameCells);

using TelegramBuffer = std::array<std::uint8_t, kTelegramBufferCells>;

// Positions 0 to 11 of one frame: frame k is cells 12k to 12k + 11 of the buffer.
using TelegramFrame = std::span<std::uint8_t, kFrameCells>;
using ConstTelegramFrame = std::span<const std::uint8_t, kFrameCells>;

inline TelegramFrame FrameAt(TelegramBuffer& buffer, int frame) {
    return TelegramFrame(buffer.data() + kFrameCells * static_cast<std::size_t>(frame),
                         kFrameCells);
}

inline ConstTelegramFrame FrameAt(const TelegramBuffer& buffer, int frame) {
    return ConstTelegramFrame(buffer.data() + kFrameCells * static_cast<std::size_t>(frame),
                              kFrameCells);
}

}  // namespace quorvel::air
