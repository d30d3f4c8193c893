#pragma once

#include <array>
#include <complex>
#include <vector>

#include "decoder_audio.h"
#include "fms_air_format.h"

// Compares the recording with the waveform of the preamble bits (continuous-phase FSK), whatever
// its phase and level.
// Over the 20 bits noise matches this waveform hardly at all, while the bit pattern alone
// turns up in noise several times a minute; so it tells a real start from a chance one.
class PreambleCorrelator {
public:
    PreambleCorrelator(const DecoderAudio& audio, double samplesPerBit);

    // Normalised correlation, 0 to 1, of the recording from sample `start` on with the
    // preamble waveform: about sqrt(S / (S + N)) for a signal with power S in noise N, and
    // about sqrt(2 / samples) for noise alone. 0 where the waveform does not fit in.
    double Match(double start) const;

private:
    const std::vector<float>& m_samples;
    std::vector<std::complex<double>> m_template;  // exp(-j phase) of the preamble
    std::vector<double> m_sum, m_sumSquares;       // prefix sums, for the window's energy
};
