#pragma once

#include <string>

// The seam to the platform's sound output: plays a WAVE file synchronously on the default
// audio output and returns when the sound has ended.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Returns false when the file could not be played (no device, unreadable file).
    virtual bool Play(const std::string& fileName) = 0;
};

// The player of this build: PlaySound on Windows, ALSA's "default" device on Linux.
SoundPlayer& SystemSoundPlayer();
