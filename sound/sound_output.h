#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sample_format.h"
#include "sound_player.h"

// Where a signal goes: the file it is written to, and the player that plays it afterwards
// (none: the file is only written). The commands record here what went wrong, so that a
// caller who reports failures (the command-line tool) can; the panel keeps silent.
struct SoundOutput {
    std::string fileName = kSoundFileName;
    SoundPlayer* player = &SystemSoundPlayer();

    // errno of the failed file operation; 0 while the file was written completely.
    int fileError = 0;
    // The first playback that did not end well; kPlayed while none did.
    PlaybackResult playback;
};

// Plays `waveFile`, the bytes just written to output.fileName, once through output.player
// and returns when it has ended; records a failure in output.playback. Does nothing without
// a player.
void PlaySoundFile(SoundOutput& output, const std::vector<std::uint8_t>& waveFile);
