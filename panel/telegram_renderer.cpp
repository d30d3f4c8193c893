#include "panel/telegram_renderer.h"

#include <cstdint>
#include <vector>

#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"

int RenderTelegrams(PanelOwner& owner, int frameCount, bool locationFollowUp,
                    const SoundOutput& output, SoundResult& result) {
    owner.SetBusyLamp(1);
    int written = 0;
    if (frameCount >= 1 && frameCount <= kMaxFrames) {
        const std::vector<std::uint8_t> samples =
            ModulateTelegrams(owner.m_telegrams, frameCount, locationFollowUp);
        std::vector<std::uint8_t> file;
        if (WriteWaveFile(output.fileName, samples.data(),
                          static_cast<std::uint32_t>(samples.size()), result.fileError, &file)) {
            result.playback = PlaySoundFile(output, file);
            written = 1;
        }
    }
    owner.SetBusyLamp(0);
    return written;
}
