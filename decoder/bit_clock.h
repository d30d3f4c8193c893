#pragma once

#include <vector>

// The FMS bit clock: steps from bit centre to bit centre through the soft-bit signal and
// follows the sender's clock. At 1200 bit/s a bit is a fractional number of samples (36.75
// at 44.1 kHz), and a recorder's clock may be off by a percent, which over a 26-frame short
// text is more than twelve bits; so the centre is kept as a fraction and corrected at every
// change of bit value from the soft value half-way between the two bits (Gardner's timing
// error), with a second-order loop that also learns the bit length.
class BitClock {
public:
    // `firstCentre`: sample position of the centre of the first bit to read.
    BitClock(double firstCentre, double samplesPerBit);

    // Reads the soft value of the bit at the current centre, corrects the clock and moves it
    // to the next bit's centre. Returns the soft value (positive: a 1 bit).
    float NextBit(const std::vector<float>& soft);

    // Sample position of the centre of the next bit to be read.
    double Centre() const { return m_centre; }
    double SamplesPerBit() const { return m_samplesPerBit; }

private:
    double m_centre;
    double m_samplesPerBit;
    double m_nominalSamplesPerBit;
    float m_previous = 0.0f;
    bool m_havePrevious = false;
};
