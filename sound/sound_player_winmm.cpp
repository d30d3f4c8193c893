#include <windows.h>
#include <mmsystem.h>

#include "sound_player.h"

namespace {

class WinmmSoundPlayer final : public SoundPlayer {
public:
    // Synchronous: PlaySound returns when the sound has ended. It plays the written bytes
    // from memory (SND_MEMORY), without suppressing the default sound, so the platform's
    // default sound may stand in when they cannot be played. PlaySound takes no deadline
    // and tells no reason; the one it can be given is a missing output device.
    PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override {
        if (PlaySoundA(reinterpret_cast<LPCSTR>(waveFile.data()), nullptr, SND_MEMORY)) return {};
        return PlaybackResult::Failed(waveOutGetNumDevs() == 0
                                          ? "no sound output device"
                                          : "the system's player gave no reason");
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static WinmmSoundPlayer player;
    return player;
}
