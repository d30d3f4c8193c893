#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "air/sample_format.h"
#include "sound/sound_player.h"

namespace quorvel::sound {

// Where a signal goes: the file it is written to, and the player that plays it afterwards
// (none: the file is only written).
struct SoundOutput {
    std::string fileName = air::kSoundFileName;
    SoundPlayer* player = &SystemSoundPlayer();
};

// What became of one signal. Every command returns its own, so a caller who reports
// failures (the command-line tool) can; the panel keeps silent.
struct SoundResult {
    // errno of the failed file operation; 0 while the file was written completely.
    int fileError = 0;
    // The first playback that did not end well; kPlayed while none did.
    PlaybackResult playback;
};

// Plays `waveFile`, the bytes just written to output.fileName, once through output.player
// and returns when it has ended. Playing the bytes rather than the file by name plays this
// signal even when another process replaces the file meanwhile. Played when there is no
// player.
PlaybackResult PlaySoundFile(const SoundOutput& output, const std::vector<std::uint8_t>& waveFile);

// Plays `waveFile` `times` times in a row, as PlaySoundFile does; the first playback that did
// not end well goes into result.playback, and after a time-out no further one is tried.
void PlaySoundFileTimes(const SoundOutput& output, const std::vector<std::uint8_t>& waveFile,
                        int times, SoundResult& result);

}  // namespace quorvel::sound
