#pragma once

#include "panel/panel_owner.h"
#include "sound/sound_output.h"

namespace quorvel::panel {

// The frames a command puts into owner.m_telegrams and sends: frames 0 to frameCount - 1,
// with the unheard cells of frame 1 silent for a location follow-up.
struct TelegramPlan {
    int frameCount;
    bool locationFollowUp;
};

// The telegrams of a status key (0 to 15) from the values as they stand: the status
// telegram, or with the location option on status 0xA and the follow-up with the key's value.
TelegramPlan BuildStatusKeyTelegrams(PanelOwner& owner, int status);

// The short-text chain from the values as they stand: its header and n text telegrams.
TelegramPlan BuildShortTextChain(PanelOwner& owner);

// Renders and plays the frames of `plan` as they stand in owner.m_telegrams.
sound::SoundResult SendTelegrams(PanelOwner& owner, const TelegramPlan& plan,
                                 const sound::SoundOutput& output);

// A status key (0 to 15): refresh, build the status telegram (with the location option on:
// status 0xA and the follow-up carrying the key's value), render and play.
sound::SoundResult SendStatus(PanelOwner& owner, int status, const sound::SoundOutput& output);

// The key "!": refresh, build the short-text chain, render and play its n + 1 frames.
sound::SoundResult SendShortText(PanelOwner& owner, const sound::SoundOutput& output);

}  // namespace quorvel::panel
