#include <windows.h>
#include <mmsystem.h>

#include "sound_player.h"

namespace {

class WinmmSoundPlayer final : public SoundPlayer {
public:
    // Synchronous: PlaySound returns when the sound has ended. SND_FILENAME alone, so the
    // platform's default sound may stand in when the file cannot be played.
    bool Play(const std::string& fileName) override {
        return PlaySoundA(fileName.c_str(), nullptr, SND_FILENAME) != FALSE;
    }
};

}  // namespace

SoundPlayer& SystemSoundPlayer() {
    static WinmmSoundPlayer player;
    return player;
}
