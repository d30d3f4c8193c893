#pragma once

#include <span>
#include <vector>

#include "receive/fms/frame_timing.h"
#include "receive/stages/sample_window.h"

namespace quorvel::receive::fms {

// Bit decisions over a block of neighbouring bits. The FMS signal is continuous-phase FSK
// whose tones lie half the bit rate apart (h = 0.5): over a single bit the two tones are not
// orthogonal, and correlators that each look at one bit alone (the discriminator's) lose
// about 3 dB against a receiver that knows the carrier's phase. Across bits the phase runs on,
// a quarter turn up or down per bit, so the signal over five bits is compared with the phase
// path of every five-bit pattern; the strongest pattern with a one in the middle against the
// strongest with a zero decides the middle bit. The carrier's phase itself stays unknown, as
// a radio's audio path turns it at will, so this needs no phase lock.
class FskBlockDetector {
public:
    // How far before the centre of the first bit asked for SoftBits reads, in bits: a block
    // moved back by two bits, half a bit, the low-pass's reach and a sample.
    static constexpr double kReachBackBits = 6.5;

    explicit FskBlockDetector(double samplesPerSecond);

    // The soft values of the bits centred at timing.firstCentre + k * timing.samplesPerBit for
    // k from `first` on, one per element of `soft`: (M1 - M0) / (M1 + M0) of the strongest
    // patterns M1 with a one and M0 with a zero at the bit's place, in -1 .. +1, positive for a
    // one (1200 Hz); 0 in digital silence. Each bit is read in the block centred on it, moved
    // back so as to end at bit `lastBit` at the latest: what follows that bit may be another
    // transmission, whose phase does not run on. Reads `samples` up to Reach() of the last bit.
    void SoftBits(const stages::SampleWindow& samples, BitTiming timing, int first, int lastBit,
                  std::span<float> soft) const;

    // The furthest sample position SoftBits reads for the bit centred at `centre`, ahead.
    double Reach(double centre, double samplesPerBit) const;

private:
    // SoftBits' two builds (receive/stages/vector_clones.h).
    void SoftBitsLoop(const stages::SampleWindow& samples, BitTiming timing, int first, int lastBit,
                      std::span<float> soft) const;
    void SoftBitsWide(const stages::SampleWindow& samples, BitTiming timing, int first, int lastBit,
                      std::span<float> soft) const;

    double m_samplesPerSecond;
    std::vector<double> m_lowPass;
};

}  // namespace quorvel::receive::fms
