#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "air/telegram_buffer.h"

namespace quorvel::samples::synthesis {

// An FMS transmission as the bits it puts on the air: 1 for a mark, 0 for a space, and
// kSilentBit where the panel sends silence (the unheard cells of a location follow-up).
inline constexpr int kSilentBit = -1;

struct FmsBitStream {
    std::vector<int> bits;
    std::size_t firstFrameBit = 0;  // where frame 0 starts, behind the preamble
};

// `bitSyncOnes` ones of bit sync, the frame sync, then frames 0 to frameCount - 1 of `buffer`,
// each nibble bit 0 first; with `locationFollowUp`, cells 3 to 11 of frame 1 silent.
FmsBitStream MakeFmsBitStream(const air::TelegramBuffer& buffer, int frameCount,
                              bool locationFollowUp, std::size_t bitSyncOnes);

// Inverts `count` distinct sounding bits of the frames, at positions drawn from `seed`.
// Returns false, changing nothing, when the frames have fewer sounding bits than that.
bool FlipFrameBits(FmsBitStream& stream, std::size_t count, std::uint32_t seed);

}  // namespace quorvel::samples::synthesis
