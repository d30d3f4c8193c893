#pragma once

#include "panel/panel_owner.h"
#include "sound/sound_output.h"

namespace quorvel::panel {

// Switches the busy lamp on, modulates frames 0 to frameCount - 1 (1 to 26) of the owner's
// telegram buffer, writes them to output.fileName and plays the file, then switches the lamp
// off. With `locationFollowUp`, cells 3 to 11 of frame 1 are sent as silence. Returns 1 when
// the signal was written (and played, if there is a player), 0 when the file could not be
// written completely; then nothing is played. The lamp ends idle on every path. `result`
// receives what went wrong.
int RenderTelegrams(PanelOwner& owner, int frameCount, bool locationFollowUp,
                    const sound::SoundOutput& output, sound::SoundResult& result);

}  // namespace quorvel::panel
