#include "sound_output.h"

PlaybackResult PlaySoundFile(const SoundOutput& output, const std::vector<std::uint8_t>& waveFile) {
    if (!output.player) return {};
    return output.player->Play(waveFile);
}
