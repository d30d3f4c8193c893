#pragma once

#include "air/five_tone_tables.h"
#include "panel/panel_owner.h"
#include "sound/sound_output.h"

namespace quorvel::panel {

// Refreshes the panel values, then fills `digits` with 7, 1 and the three characters of the
// alarm number (a non-digit or a missing character gives 0), each digit equal to the tone
// before it replaced by the repeat tone.
void BuildToneDigits(PanelOwner& owner, air::ToneDigits& digits);

// The one-second call of `digits` as the panel makes it, written piecewise to
// output.fileName and played `plays` times; nothing is played when the file could not be
// written completely.
sound::SoundResult SendToneDigits(const air::ToneDigits& digits, const sound::SoundOutput& output,
                                  int plays);

// The keys "Kurz" and "Standard": lamp on, tone digits from the alarm number, the one-second
// call written piecewise to output.fileName, played once ("Kurz") or twice ("Standard"),
// lamp off. Nothing is played when the file could not be written completely.
sound::SoundResult OnAlarmShort(PanelOwner& owner, const sound::SoundOutput& output);
sound::SoundResult OnAlarmStandard(PanelOwner& owner, const sound::SoundOutput& output);

}  // namespace quorvel::panel
