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
    // The samples the stretches hold, and what they leave for the noise once each stretch's
    // phase and amplitude and the common frequency are fitted.
    double Samples() const { return m_samples; }
    double NoiseDegreesOfFreedom() const;
    // The noise's power per sample, as the fit leaves it.
    double NoisePower() const;
    // Standard uncertainties of the frequency (Hz) and the amplitude in white noise of the
    // power the fit leaves: the Cramer-Rao bounds for the stretches' lengths, which a
    // least-squares fit meets once the tone stands clear of the noise.
    double HertzUncertainty() const { return m_hertzUncertainty; }
    double AmplitudeUncertainty() const;

private:
    struct Stretch {
        std::int64_t first, last;
    };
    double m_nominal;
    std::vector<Stretch> m_stretches;
    double m_hertz = 0.0;
    double m_amplitude = 0.0;
    double m_toneEnergy = 0.0, m_restEnergy = 0.0;
    double m_samples = 0.0;
    double m_hertzUncertainty = 0.0;
};

// The coverage factor of the uncertainties the measurements state: twice the standard
// uncertainty, an interval that holds the true value about 95 times in 100.
inline constexpr double kCoverageFactor = 2.0;

}  // namespace quorvel::receive::stages
