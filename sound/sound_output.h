#pragma once

#include <string>

#include "sample_format.h"
#include "sound_player.h"

// Where a signal goes: the file it is written to, and the player that plays it afterwards
// (none: the file is only written).
struct SoundOutput {
    std::string fileName = kSoundFileName;
    SoundPlayer* player = &SystemSoundPlayer();
};

// What became of one signal. Every command returns its own, so a caller who reports
// failures (the command-line tool) can; the panel keeps silent.
struct SoundResult {
    // errno of the failed file operation; 0 while the file was written completely.
    int fileError = 0;
    // Set when a playback was attempted and failed.
    bool playbackFailed = false;
};

// Plays output.fileName once through output.player and returns when it has ended. Returns
// false when the playback failed; true when it succeeded or there is no player.
bool PlaySoundFile(const SoundOutput& output);
