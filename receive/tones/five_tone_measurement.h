#pragma once

#include <array>
#include <cstdint>

#include "messages/decoded_messages.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::tones {

// Where the tones of a call lie as the blocks found them, in stream samples: each from about
// the middle of its first block to the middle of its last.
struct ToneExtent {
    double nominalHertz;
    double first;
    double last;
};

// Each tone's frequency and the edges between the tones, measured on the samples: the
// frequency by a least-squares sinusoid fit over the tone's middle, each edge where a fit of
// "the tone before, the next one after" explains the samples around it best.
messages::FiveToneMeasurement MeasureFiveToneCall(const stages::SampleWindow& samples,
                                                  double samplesPerSecond,
                                                  const std::array<ToneExtent, 5>& tones);

}  // namespace quorvel::receive::tones
