#pragma once

#include "panel_owner.h"
#include "sound_output.h"

// A status key (0 to 15): refresh, build the status telegram (with the location option on:
// status 0xA and the follow-up carrying the key's value), render and play.
SoundResult SendStatus(PanelOwner& owner, int status, const SoundOutput& output);

// The key "!": refresh, build the short-text chain, render and play its n + 1 frames.
SoundResult SendShortText(PanelOwner& owner, const SoundOutput& output);
