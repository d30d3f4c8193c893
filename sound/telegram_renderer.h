#pragma once

#include <cstdint>
#include <vector>

#include "panel_owner.h"
#include "sound_output.h"

// Modulates the preamble and frames 0 to frameCount - 1 (1 to 26) of `buffer` into samples.
// With `locationFollowUp`, cells 3 to 11 of frame 1 become silence of the same length.
std::vector<std::uint8_t> ModulateTelegrams(const TelegramBuffer& buffer, int frameCount,
                                            bool locationFollowUp);

// Switches the busy lamp on, modulates the frames, writes them to output.fileName and plays
// the file, then switches the lamp off. Returns 1 when the signal was written (and played, if
// there is a player), 0 when the file could not be written completely; then nothing is
// played. The lamp ends idle on every path.
int RenderTelegrams(PanelOwner& owner, int frameCount, bool locationFollowUp,
                    SoundOutput& output);
