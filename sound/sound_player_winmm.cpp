#include <windows.h>
#include <mmsystem.h>

#include "sound/sound_player.h"

namespace {

class WinmmSoundPlayer final : public SoundPlayer {
public:
    // Synchronous: PlaySound returns when the sound has ended. It plays the written bytes
    // from memory (SND_MEMORY), without suppressing the default sound, so the platform's
    // default sound may stand in when they cannot be played. PlaySound takes no deadline
    // and tells no reason. (Asking waveOutGetNumDevs for one costs Wine a few heap bytes on
    // every call, which a shift of key presses without a device adds up.)
    PlaybackResult Play(const std::vector<std::uint8_t>& waveFile) override {
        if (PlaySoundA(reinterpret_cast<LPCSTR>(waveFile.data()), nullptr, SND_MEMORY)) return {};
        return PlaybackResult::Failed("PlaySound gives no reason (no sound device?)");
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static WinmmSoundPlayer player;
    return player;
}

std::unique_ptr<SoundPlayer> OpenSoundPlayer(const std::string& device, std::string& error) {
    // PlaySound knows only the system's default output.
    if (!device.empty() && device != "default") {
        error = "a playback device other than the default cannot be chosen on Windows";
        return nullptr;
    }
    return std::make_unique<WinmmSoundPlayer>();
}

std::unique_ptr<SoundPlayer> OpenSoundPlayerBesideCapture(const std::string& device,
                                                          std::string& error) {
    return OpenSoundPlayer(device, error);
}
