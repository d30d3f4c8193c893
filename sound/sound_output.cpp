#include "sound_output.h"

bool PlaySoundFile(const SoundOutput& output) {
    return !output.player || output.player->Play(output.fileName);
}
