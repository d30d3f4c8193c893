#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::samples::synthesis {

// Builds a signal piece by piece at 44100 samples per second, each sine continuing its phase
// from the piece before, so there are no clicks between tones. Samples are in full-scale
// units: the loudest a piece may be is 1.0. Durations are rounded on the running total, so
// pieces add up to the exact length of the whole.
class SignalBuilder {
public:
    void AppendSilence(double seconds);
    // One sine of `hertz` at `amplitude`.
    void AppendTone(double hertz, double amplitude, double seconds);
    // Two sines added, each with its own amplitude.
    void AppendDoubleTone(double lowerHertz, double lowerAmplitude, double upperHertz,
                          double upperAmplitude, double seconds);
    // Continuous-phase FSK: `bits` (0 space, 1 mark, anything else silence of one bit)
    // at `bitsPerSecond`; the two tones at their amplitudes.
    void AppendFsk(const std::vector<int>& bits, double bitsPerSecond, double markHertz,
                   double markAmplitude, double spaceHertz, double spaceAmplitude);

    const std::vector<double>& Samples() const { return m_samples; }
    // Samples during which a tone sounded, for the power a noise level is measured against.
    std::size_t SoundingSamples() const { return m_soundingSamples; }
    double Seconds() const { return m_seconds; }

private:
    std::size_t SamplesUntil(double seconds) const;
    double NextPhase(std::size_t sine, double hertz);

    std::vector<double> m_samples;
    double m_seconds = 0.0;
    double m_phases[2] = {0.0, 0.0};
    std::size_t m_soundingSamples = 0;
};

}  // namespace quorvel::samples::synthesis
