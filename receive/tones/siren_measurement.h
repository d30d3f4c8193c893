#pragma once

#include "air/siren_tones.h"
#include "messages/decoded_messages.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::tones {

// Both tones of a siren double tone, each fitted as a least-squares sinusoid over stretches
// of [first, last) (stream samples), each stretch with a phase of its own.
struct DoubleToneFit {
    messages::SirenToneFigures base;
    messages::SirenToneFigures upper;
    double baseAmplitude = 0.0;
    double upperAmplitude = 0.0;
    // The power per sample of what the fits leave: noise, and the other tone.
    double noisePower = 0.0;
};
DoubleToneFit FitDoubleTone(const stages::SampleWindow& samples, double samplesPerSecond,
                            const air::SirenKind& kind, double first, double last);

// Where both tones of `fit` begin to sound together (`rising`) or stop, looked for in
// [from, to) of the samples held: for each tone the crossing of half its amplitude nearest to
// `guess`, the later of the two starts or the earlier of the two ends. `guess` where neither
// crosses. With the position (a stream sample), the expanded uncertainty in samples: the
// envelope's spread in the fit's noise over its slope at the crossing.
struct DoubleToneEdge {
    double position = 0.0;
    double uncertainty = 0.0;
};
DoubleToneEdge FindDoubleToneEdge(const stages::SampleWindow& samples, double samplesPerSecond,
                                  const DoubleToneFit& fit, double from, double to, double guess,
                                  bool rising);

}  // namespace quorvel::receive::tones
