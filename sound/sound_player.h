#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a playback ended; `reason` says why it failed, as the platform put it.
struct PlaybackResult {
    enum class Outcome { kPlayed, kFailed, kTimedOut };
    Outcome outcome = Outcome::kPlayed;
    std::string reason;

    bool Played() const { return outcome == Outcome::kPlayed; }
    static PlaybackResult Failed(std::string why) { return {Outcome::kFailed, std::move(why)}; }
};

// The seam to the platform's sound output: plays a WAVE file, given as its bytes,
// synchronously on the default audio output and returns when the sound has ended. Playing
// the bytes that were written, rather than the file by name, plays exactly this signal even
// when another process replaces the file meanwhile.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) = 0;
};

// The player of this build: PlaySound on Windows, ALSA's "default" device on Linux.
SoundPlayer& SystemSoundPlayer();
