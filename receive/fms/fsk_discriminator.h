#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "air/fms_air_format.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// The FMS signal seen through two correlators, one for each tone, each integrating over one
// bit length: per input sample, the soft bit and the in-band level of the bit window
// centred on that sample, at the same stream index as the sample.
struct FskSoftSignal {
    // (mark energy - space energy) / (sum): positive for 1200 Hz, negative for 1800 Hz, 0 in
    // digital silence. The two tones are 600 Hz apart, half the bit rate, so they are not
    // orthogonal over one bit and a clean bit reads about +-0.42, not +-1.
    stages::SampleWindow soft;
    // Mark plus space energy, per sample squared (a full-scale tone gives about 0.35).
    stages::SampleWindow level;
    double samplesPerBit = 0.0;
};

// The tones are looked at shifted down by the centre between them, which leaves them this far
// below and above 0 Hz.
inline constexpr double kFskCentreHertz = (air::kFmsMarkHertz + air::kFmsSpaceHertz) / 2.0;
inline constexpr double kFskToneOffsetHertz = (air::kFmsSpaceHertz - air::kFmsMarkHertz) / 2.0;
// The low-pass after that shift keeps +-1000 Hz: both tones with their keying sidebands,
// while the images at -3000 Hz and the noise beyond are gone. 2.5 ms of taps give a
// transition band of a few hundred hertz at every rate. The bit reading over blocks
// (fsk_block_detector.h) takes the same.
inline constexpr double kFskLowPassHertz = 1000.0;
inline constexpr double kFskLowPassSeconds = 0.0025;

// Runs the correlators over a stream of audio, chunk by chunk. The values of a sample are
// known once half a bit and the low-pass's delay have followed it.
class FskDiscriminator {
public:
    explicit FskDiscriminator(double samplesPerSecond);

    double SamplesPerBit() const { return m_samplesPerBit; }

    // Appends to `signal` the values of every sample whose window is now complete.
    void Feed(std::span<const float> samples, FskSoftSignal& signal);
    // Completes the values of the last samples, as if silence followed them.
    void Finish(FskSoftSignal& signal);

private:
    void HighPass(std::span<const float> samples);
    void Correlate(FskSoftSignal& signal);
    // Correlate's two builds (receive/stages/vector_clones.h).
    void CorrelateLoop(FskSoftSignal& signal);
    void CorrelateWide(FskSoftSignal& signal);

    double m_samplesPerBit;
    std::size_t m_window;
    std::size_t m_lead;   // input samples a value's correlators reach back ...
    std::size_t m_trail;  // ... and ahead
    float m_windowSquared;
    // Each correlator as one filter of m_lead + 1 + m_trail taps whose real part is symmetric
    // and whose imaginary part is antisymmetric about the middle, so that it is kept folded:
    // tap p weighs input p and its mirror together.
    std::vector<float> m_markRe, m_markIm, m_spaceRe, m_spaceIm;
    double m_dcPole;
    double m_previousInput = 0.0, m_highPassed = 0.0;

    std::vector<float> m_passed;  // high-passed input from the reach of the next value on
    std::vector<float> m_soft, m_level;
    std::int64_t m_inputs = 0;  // samples taken so far, silence of Finish included
    bool m_finished = false;
};

}  // namespace quorvel::receive::fms
