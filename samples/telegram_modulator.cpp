#include "samples/telegram_modulator.h"

#include "air/fms_air_format.h"
#include "samples/fsk_modulator.h"

namespace quorvel::samples {

std::vector<std::uint8_t> ModulateTelegrams(const air::TelegramBuffer& buffer, int frameCount,
                                            bool locationFollowUp) {
    std::vector<std::uint8_t> samples(TelegramSampleCount(frameCount));
    std::uint8_t previousBit = 0;
    double amplitude = kStartAmplitude;

    std::int32_t position = 0;
    for (const std::uint8_t nibble : air::kFmsPreambleNibbles) {
        amplitude = ModulateNibble(nibble, samples.data(), position, previousBit, amplitude);
        position += kNibbleSamples;
    }
    for (int i = 0; i < frameCount; ++i) {
        const air::ConstTelegramFrame frame = air::FrameAt(buffer, i);
        for (std::size_t j = 0; j < air::kFrameCells; ++j) {
            if (locationFollowUp && i == 1 && j >= air::kAudibleFollowUpCells) amplitude = 0.0;
            amplitude = ModulateNibble(frame[j], samples.data(), position, previousBit, amplitude);
            position += kNibbleSamples;
        }
    }
    return samples;
}

}  // namespace quorvel::samples
