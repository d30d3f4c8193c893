#include "panel/telegram_renderer.h"

#include <cstdint>
#include <vector>

#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"

namespace quorvel::panel {

int RenderTelegrams(PanelOwner& owner, int frameCount, bool locationFollowUp,
                    const sound::SoundOutput& output, sound::SoundResult& result) {
    owner.SetBusyLamp(1);
    int written = 0;
    if (frameCount >= 1 && frameCount <= air::kMaxFrames) {
        const std::vector<std::uint8_t> samples =
            samples::ModulateTelegrams(owner.m_telegrams, frameCount, locationFollowUp);
        std::vector<std::uint8_t> file;
        if (sound::WriteWaveFile(output.fileName, samples.data(),
                                 static_cast<std::uint32_t>(samples.size()), result.fileError,
                                 &file)) {
            result.playback = sound::PlaySoundFile(output, file);
            written = 1;
        }
    }
    owner.SetBusyLamp(0);
    return written;
}

}  // namespace quorvel::panel
