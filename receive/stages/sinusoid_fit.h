#pragma once

#include <cstdint>
#include <vector>

#include "receive/stages/sample_window.h"

namespace quorvel::receive::stages {

// Least-squares fit of a sinusoid a cos(wn) + b sin(wn) to samples [first, last) of a stream:
// the energy it explains, its amplitude and the stretch's whole energy. Fitting the real
// sinusoid, not correlating with a complex one, keeps the tone's mirror image out of short
// stretches.
struct SinusoidFit {
    double energy = 0.0;
    double amplitude = 0.0;
    double total = 0.0;
};
SinusoidFit FitSinusoid(const SampleWindow& samples, std::int64_t first, std::int64_t last,
                        double step);

// One tone over one or more stretches of a stream: the frequency that explains most of their
// energy together (each stretch with a phase of its own), within 3 % of the nominal one, and
// the mean amplitude.
class ToneEstimate {
public:
    explicit ToneEstimate(double nominal) : m_nominal(nominal) {}

    // A stretch of at least a few samples; shorter ones are left out.
    void AddStretch(double first, double last);

    // Fills in the frequency and amplitude; false when there was nothing to fit.
    bool Fit(const SampleWindow& samples, double rate);

    double Hertz() const { return m_hertz; }
    double Amplitude() const { return m_amplitude; }
    // Energy the fitted tone explains in its stretches, and what it leaves.
    double ToneEnergy() const { return m_toneEnergy; }
    double RestEnergy() const { return m_restEnergy; }

private:
    struct Stretch {
        std::int64_t first, last;
    };
    double m_nominal;
    std::vector<Stretch> m_stretches;
    double m_hertz = 0.0;
    double m_amplitude = 0.0;
    double m_toneEnergy = 0.0, m_restEnergy = 0.0;
};

}  // namespace quorvel::receive::stages
