#pragma once

#include <complex>
#include <vector>

#include "air/fms_air_format.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// Compares the recording with the waveform of the preamble bits (continuous-phase FSK), whatever
// its phase and level.
// Over the 20 bits noise matches this waveform hardly at all, while the bit pattern alone
// turns up in noise several times a minute; so it tells a real start from a chance one.
class PreambleCorrelator {
public:
    explicit PreambleCorrelator(double samplesPerBit);

    // Samples the waveform spans.
    std::size_t Length() const { return m_template.size(); }

    // Normalised correlation, 0 to 1, of the samples from stream index `start` on with the
    // preamble waveform from bit `firstBit` on: about sqrt(S / (S + N)) for a signal with
    // power S in noise N, and about sqrt(2 / samples) for noise alone. 0 where the waveform
    // does not fit in.
    double Match(const stages::SampleWindow& samples, double start, std::size_t firstBit = 0) const;

private:
    double m_samplesPerBit;
    std::vector<std::complex<double>> m_template;  // exp(-j phase) of the preamble
};

}  // namespace quorvel::receive::fms
