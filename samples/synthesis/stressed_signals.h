#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"

#include "air/five_tone_tables.h"
#include "air/siren_tones.h"
#include "air/telegram_buffer.h"
#include "samples/synthesis/stress_settings.h"

namespace quorvel::samples::synthesis {

// Frames 0 to frameCount - 1 of `buffer` as FMS FSK under `stress`, in 8-bit samples at
// 44.1 kHz: the bit sync, the frame sync and the frames, with the unheard cells of a
// location follow-up silent, as the panel sends them. Fails when more bits are to be flipped
// than the frames carry.
Result<std::vector<std::uint8_t>> SynthesizeTelegrams(const air::TelegramBuffer& buffer,
                                                      int frameCount, bool locationFollowUp,
                                                      const StressSettings& stress);

// The bits of those frames that sound, the ones a bit flip may hit.
std::size_t SoundingFrameBits(const air::TelegramBuffer& buffer, int frameCount,
                              bool locationFollowUp);

// How a five-tone call is laid out in time.
struct FiveToneCallPlan {
    const air::FiveToneStandard* standard = &air::kZvei1Standard;
    air::ToneDigits digits{};
    // As a transmitter sends it: lead-in, sequence, pause, repeat, tail. Without it the
    // panel's layout: the sequence and a pause that makes the whole one second.
    bool onAir = false;
    // The double tone after the repeat; a siren call always sends the repeat.
    const air::SirenKind* siren = nullptr;
};

// The call in 8-bit samples at 44.1 kHz. The tones of the call follow one another with
// continuous phase at their exact nominal frequencies (times 1 + offset / 100).
std::vector<std::uint8_t> SynthesizeFiveToneCall(const FiveToneCallPlan& plan,
                                                 const StressSettings& stress);

}  // namespace quorvel::samples::synthesis
