#pragma once

#include <vector>

#include "decoder_audio.h"
#include "fms_air_format.h"

// The FMS signal seen through two correlators, one for each tone, each integrating over one
// bit length: per input sample, the soft bit and the in-band level of the bit window
// centred on that sample.
struct FskSoftSignal {
    // (mark energy - space energy) / (sum): positive for 1200 Hz, negative for 1800 Hz, 0 in
    // digital silence. The two tones are 600 Hz apart, half the bit rate, so they are not
    // orthogonal over one bit and a clean bit reads about +-0.42, not +-1.
    std::vector<float> soft;
    // Mark plus space energy, per sample squared (a full-scale tone gives about 0.35).
    std::vector<float> level;
    double samplesPerBit = 0.0;
};

// Runs the correlators over the whole recording.
FskSoftSignal DiscriminateFsk(const DecoderAudio& audio);

// `values` at a fractional index, interpolated linearly; 0 outside the recording.
float ValueAt(const std::vector<float>& values, double position);
