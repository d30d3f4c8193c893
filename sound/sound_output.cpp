#include "sound/sound_output.h"

#include <utility>

namespace quorvel::sound {

PlaybackResult PlaySoundFile(const SoundOutput& output, const std::vector<std::uint8_t>& waveFile) {
    if (!output.player) return {};
    return output.player->Play(waveFile);
}

void PlaySoundFileTimes(const SoundOutput& output, const std::vector<std::uint8_t>& waveFile,
                        int times, SoundResult& result) {
    for (int i = 0; i < times; ++i) {
        PlaybackResult playback = PlaySoundFile(output, waveFile);
        if (playback.Played()) continue;
        if (result.playback.Played()) result.playback = std::move(playback);
        // A device stuck once stays stuck: waiting out its deadline again helps no one.
        if (result.playback.outcome == PlaybackResult::Outcome::kTimedOut) break;
    }
}

}  // namespace quorvel::sound
