#include "telegram_renderer.h"

#include "fms_air_format.h"
#include "fsk_modulator.h"
#include "wave_file_writer.h"

std::vector<std::uint8_t> ModulateTelegrams(const TelegramBuffer& buffer, int frameCount,
                                            bool locationFollowUp) {
    std::vector<std::uint8_t> samples(TelegramSampleCount(frameCount));
    std::uint8_t previousBit = 0;
    double amplitude = kStartAmplitude;

    std::int32_t position = 0;
    for (const std::uint8_t nibble : kFmsPreambleNibbles) {
        amplitude = ModulateNibble(nibble, samples.data(), position, previousBit, amplitude);
        position += kNibbleSamples;
    }
    for (int i = 0; i < frameCount; ++i) {
        const ConstTelegramFrame frame = FrameAt(buffer, i);
        for (std::size_t j = 0; j < kFrameCells; ++j) {
            if (locationFollowUp && i == 1 && j >= kAudibleFollowUpCells) amplitude = 0.0;
            amplitude = ModulateNibble(frame[j], samples.data(), position, previousBit, amplitude);
            position += kNibbleSamples;
        }
    }
    return samples;
}

int RenderTelegrams(PanelOwner& owner, int frameCount, bool locationFollowUp,
                    SoundOutput& output) {
    owner.SetBusyLamp(1);
    int result = 0;
    if (frameCount >= 1 && frameCount <= kMaxFrames) {
        const std::vector<std::uint8_t> samples =
            ModulateTelegrams(owner.m_telegrams, frameCount, locationFollowUp);
        std::vector<std::uint8_t> written;
        if (WriteWaveFile(output.fileName, samples.data(),
                          static_cast<std::uint32_t>(samples.size()), output.fileError, &written)) {
            PlaySoundFile(output, written);
            result = 1;
        }
    }
    owner.SetBusyLamp(0);
    return result;
}
