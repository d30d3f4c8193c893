#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "receive/stages/decoder_audio.h"

namespace quorvel {

// FMS as other equipment sends it, written here from the air format alone and not by the
// signal code under test: continuous-phase FSK straight at the recorder's rate, the sender's
// clock (bit rate and both tones) off by a fraction, the tone stopping right after the last
// bit sent, and the next transmission as soon as the sender wants.
struct FmsSending {
    // As sent, positions 0 to 11 each (the check nibbles included).
    std::vector<std::array<std::uint8_t, 12>> frames;
    std::size_t bitSyncOnes = 12;
    // Bits sent of the last frame: 48, or 12 for a location follow-up's audible cells, after
    // which the tone stops.
    std::size_t lastFrameBits = 48;
};

class FmsAirWriter {
public:
    // `clockOffset`: the sender's clock this fraction fast; `amplitude` of full scale.
    FmsAirWriter(double samplesPerSecond, double clockOffset, double amplitude = 0.5);

    void Send(const FmsSending& sending);
    void Pause(double seconds);
    // White Gaussian noise of `sigma` (of full scale) over everything written; deterministic
    // for a seed.
    void AddNoise(double sigma, unsigned seed);

    const receive::stages::DecoderAudio& Audio() const { return m_audio; }

private:
    // The time written so far in seconds; the next sample lies at it.
    double Now() const;

    receive::stages::DecoderAudio m_audio;
    double m_bitsPerSecond;
    double m_markHertz;
    double m_spaceHertz;
    double m_amplitude;
};

// The frame of positions 0 to 9 with its check nibbles.
std::array<std::uint8_t, 12> WithCheckNibbles(std::array<std::uint8_t, 12> frame);

}  // namespace quorvel
