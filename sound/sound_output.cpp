#include "sound_output.h"

void PlaySoundFile(SoundOutput& output) {
    if (!output.player) return;
    if (!output.player->Play(output.fileName)) output.playbackFailed = true;
}
