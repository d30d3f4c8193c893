#pragma once

#include <cstdint>
#include <vector>

#include "air/telegram_buffer.h"

namespace quorvel::samples {

// Modulates the preamble and frames 0 to frameCount - 1 (1 to 26) of `buffer` into samples.
// With `locationFollowUp`, cells 3 to 11 of frame 1 become silence of the same length.
std::vector<std::uint8_t> ModulateTelegrams(const air::TelegramBuffer& buffer, int frameCount,
                                            bool locationFollowUp);

}  // namespace quorvel::samples
