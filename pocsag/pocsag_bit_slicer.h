#pragma once

// Bit timing for one POCSAG bit rate: smooths the baseband, follows the bit edges with a
// phase-locked clock that also learns a bit rate off by a few percent, and integrates each
// bit over its whole period, so that noise on single samples averages out.
class PocsagBitSlicer {
public:
    // `samplesPerSecond` must be at least twice `bitRate`.
    PocsagBitSlicer(double samplesPerSecond, int bitRate);

    // Takes the next sample (zero line removed). Returns true when a bit period ended with
    // it; `positive` then tells whether the bit was above the zero line.
    bool Take(float sample, bool& positive);

    // At the end of the recording: true when more than half a bit period has been taken
    // since the last bit, which then counts as a bit of its own.
    bool Flush(bool& positive);

    // Bits per sample, as the clock follows them now.
    double BitStep() const { return m_bitStep; }

private:
    double m_nominalStep;
    double m_bitStep;
    double m_rateDeviation = 0.0;  // of the bit rate from the nominal one, as a fraction
    float m_smoothing;
    float m_smoothed = 0.0f;
    double m_phase = 0.0;  // 0 at a bit edge, 1 at the next
    double m_sum = 0.0;
};
