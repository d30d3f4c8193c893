#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quorvel::sound {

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
    // Called from another thread while Play runs (or is about to): ends that playback as soon
    // as the platform lets it, and Play returns failed. Consumed by the Play it ends.
    virtual void Abort() {}
};

// The player of this build: PlaySound on Windows, ALSA's "default" device on Linux.
SoundPlayer& SystemSoundPlayer();

// A player on the playback device `device` (empty: the default): an ALSA device name on
// Linux; on Windows PlaySound for the default, else the first wave-out device whose name
// starts with `device`. Fails when it cannot be had.
Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayer(const std::string& device);

// The same for a process that records at the same time: it plays on the calling thread, with
// no process of its own, since the sound server's client library refuses to work in a child
// forked from a process that already uses it; a device that stops taking samples then holds
// the caller.
Result<std::unique_ptr<SoundPlayer>> OpenSoundPlayerBesideCapture(const std::string& device);

}  // namespace quorvel::sound
