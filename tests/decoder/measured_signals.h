#pragma once

#include <cstdint>
#include <vector>

#include "air/telegram_buffer.h"
#include "receive/stages/decoder_audio.h"

namespace quorvel {

// Signals with known faults, made directly rather than by the panel's signal code, to check
// what the decoder measures: a radio whose bit clock or tones are off, whose emphasis tilts
// one tone against the other, or whose five-tone timing strays.

struct FskFaults {
    double bitsPerSecond = 1200.0;
    double markHertz = 1200.0;
    double spaceHertz = 1800.0;
    double markAmplitude = 0.5;
    double spaceAmplitude = 0.5;
};

// The preamble and frame 0 of `telegrams` as continuous-phase FSK at `samplesPerSecond`,
// 0.1 s of silence on both sides.
std::vector<double> FskTelegram(const air::TelegramBuffer& telegrams, const FskFaults& faults,
                                double samplesPerSecond);

// Tones of the given frequencies, each `toneSeconds` long, back to back; amplitude 0.5.
std::vector<double> ToneSequence(const std::vector<double>& hertz, double toneSeconds,
                                 double samplesPerSecond);

// White Gaussian noise at `snrDb` below the power of the sounding part, as a recording.
receive::stages::DecoderAudio WithNoise(const std::vector<double>& samples, double samplesPerSecond,
                                        double snrDb, unsigned seed);

}  // namespace quorvel
