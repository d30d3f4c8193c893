#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "fms_air_format.h"
#include "sample_window.h"

// The FMS signal seen through two correlators, one for each tone, each integrating over one
// bit length: per input sample, the soft bit and the in-band level of the bit window
// centred on that sample, at the same stream index as the sample.
struct FskSoftSignal {
    // (mark energy - space energy) / (sum): positive for 1200 Hz, negative for 1800 Hz, 0 in
    // digital silence. The two tones are 600 Hz apart, half the bit rate, so they are not
    // orthogonal over one bit and a clean bit reads about +-0.42, not +-1.
    SampleWindow soft;
    // Mark plus space energy, per sample squared (a full-scale tone gives about 0.35).
    SampleWindow level;
    double samplesPerBit = 0.0;
};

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
    void Step(double input, FskSoftSignal& signal);
    void AdvancePhasors(std::int64_t n);

    double m_samplesPerBit;
    std::vector<double> m_lowPass;
    std::size_t m_window;
    std::size_t m_delay;
    double m_windowSquared;
    double m_dcPole;
    double m_centreStep;
    double m_toneStep;
    std::complex<double> m_centreTurn, m_toneTurn;
    std::complex<double> m_centrePhasor{1.0, 0.0}, m_tonePhasor{1.0, 0.0};

    std::vector<double> m_shiftedRe, m_shiftedIm;
    std::size_t m_shiftSlot = 0;
    std::size_t m_windowSlot = 0;
    std::vector<std::complex<double>> m_markTerms, m_spaceTerms;
    std::complex<double> m_mark, m_space;
    double m_previousInput = 0.0, m_highPassed = 0.0;
    std::int64_t m_inputs = 0;  // samples taken so far, silence of Finish included
    bool m_finished = false;
};
