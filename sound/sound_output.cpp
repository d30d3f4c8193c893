#include "sound_output.h"

void PlaySoundFile(SoundOutput& output, const std::vector<std::uint8_t>& waveFile) {
    if (!output.player) return;
    PlaybackResult result = output.player->Play(waveFile);
    if (!result.Played() && output.playback.Played()) output.playback = std::move(result);
}
