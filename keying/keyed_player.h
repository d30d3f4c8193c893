#pragma once

#include <condition_variable>
#include <mutex>

#include "keying/transmitter_key.h"
#include "sound/sound_player.h"

namespace quorvel {

// How a transmitter is keyed around each sound.
struct KeyingTimes {
    double leadSeconds = 0.2;   // keyed before the first sample: the transmitter's lead-in
    double tailSeconds = 0.02;  // held after the last sample has been played
    double maxSeconds = 30.0;   // the longest key-down time; then it is released, with an error
};

// Plays through another player with the transmitter keyed: opens the key at the first sound
// (so that a command that plays nothing needs no transmitter), keys, waits the lead, plays,
// waits the tail and releases. The transmitter is released on every way out: the end of the
// sound, a failed or timed-out playback, the key-down limit, and (through
// ReleaseKeyedTransmitterInHaste) a signal that ends the process.
class KeyedPlayer final : public sound::SoundPlayer {
public:
    KeyedPlayer(sound::SoundPlayer& player, TransmitterKeySetting setting, KeyingTimes times);
    // With a key already open.
    KeyedPlayer(sound::SoundPlayer& player, std::unique_ptr<TransmitterKey> key, KeyingTimes times);

    // Failed when the key cannot be opened or the transmitter keyed (then nothing is
    // played), when the key-down
    // limit was reached, or when it cannot be released (the reason names the key); else the
    // playback's own result.
    sound::PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override;

private:
    // Waits `seconds` or until the key-down limit releases the transmitter; false then.
    bool Hold(std::unique_lock<std::mutex>& lock, double seconds);
    Result<void> ReleaseOnce();

    sound::SoundPlayer& m_player;
    TransmitterKeySetting m_setting;
    std::unique_ptr<TransmitterKey> m_key;
    KeyingTimes m_times;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_keyed = false;
    bool m_limitReached = false;
    Result<void> m_release;
};

// Releases the transmitter keyed at the moment, if any: for the handlers of SIGINT, SIGTERM
// and the console's Ctrl+C, which end the process. Async-signal-safe.
void ReleaseKeyedTransmitterInHaste() noexcept;

}  // namespace quorvel
