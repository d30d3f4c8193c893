#pragma once

#include <cstddef>

#include "messages/decoded_messages.h"
#include "receive/fms/frame_timing.h"
#include "receive/fms/fsk_discriminator.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// What one FMS transmission says about the radio that sent it, measured on its audio.
// `timing` is the bit line fitted to its frames (the centre of frame bit 0 and the bit
// length), `firstBit` the first preamble bit heard and `bits` the bits heard from the
// preamble's first bit on; `preambleLevel` the soft signal's mean level over the preamble.
struct FmsTransmissionSpan {
    BitTiming timing;
    std::size_t firstBit = 0;
    std::size_t bits = 0;
    double preambleLevel = 0.0;
};
messages::FmsMeasurement MeasureFmsTransmission(const stages::SampleWindow& samples,
                                                const FskSoftSignal& signal,
                                                double samplesPerSecond,
                                                const FmsTransmissionSpan& span);

// The data behind a report's plots of the same transmission: its spectrum, eye and bit timing.
messages::FmsPlotData PlotFmsTransmission(const stages::SampleWindow& samples,
                                          const FskSoftSignal& signal, double samplesPerSecond,
                                          const FmsTransmissionSpan& span);

}  // namespace quorvel::receive::fms
