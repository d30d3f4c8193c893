#include "tests/support/fms_air_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>

#include "air/check_value.h"
#include "air/fms_air_format.h"

namespace quorvel {

FmsAirWriter::FmsAirWriter(double samplesPerSecond, double clockOffset, double amplitude)
    : m_bitsPerSecond(air::kFmsBitsPerSecond * (1.0 + clockOffset)),
      m_markHertz(air::kFmsMarkHertz * (1.0 + clockOffset)),
      m_spaceHertz(air::kFmsSpaceHertz * (1.0 + clockOffset)),
      m_amplitude(amplitude) {
    m_audio.samplesPerSecond = samplesPerSecond;
}

double FmsAirWriter::Now() const {
    return static_cast<double>(m_audio.samples.size()) / m_audio.samplesPerSecond;
}

void FmsAirWriter::Send(const FmsSending& sending) {
    std::vector<int> bits(sending.bitSyncOnes, 1);
    bits.insert(bits.end(), air::kFmsPreambleBits.begin() + air::kFmsBitSyncOnes,
                air::kFmsPreambleBits.end());
    for (std::size_t f = 0; f < sending.frames.size(); ++f) {
        const std::size_t frameBits =
            f + 1 == sending.frames.size() ? sending.lastFrameBits : air::kFmsBitsPerFrame;
        for (std::size_t k = 0; k < frameBits; ++k)
            bits.push_back((sending.frames[f][k / 4] >> (k % 4)) & 1);
    }
    // Each sample takes the tone of the bit its time falls in; the phase runs on across the
    // bits, and a transmission starts at phase 0.
    const double start = Now();
    const double end = start + static_cast<double>(bits.size()) / m_bitsPerSecond;
    double phase = 0.0;
    for (double t = Now(); t < end; t = Now()) {
        const auto bit = static_cast<std::size_t>((t - start) * m_bitsPerSecond);
        m_audio.samples.push_back(static_cast<float>(m_amplitude * std::sin(phase)));
        const double hertz = bits[std::min(bit, bits.size() - 1)] ? m_markHertz : m_spaceHertz;
        phase = std::fmod(phase + 2.0 * std::numbers::pi * hertz / m_audio.samplesPerSecond,
                          2.0 * std::numbers::pi);
    }
}

void FmsAirWriter::Pause(double seconds) {
    m_audio.samples.resize(m_audio.samples.size() + static_cast<std::size_t>(std::lround(
                                                        seconds * m_audio.samplesPerSecond)));
}

void FmsAirWriter::AddNoise(double sigma, unsigned seed) {
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    for (float& sample : m_audio.samples)
        sample = static_cast<float>(std::clamp(sample + gauss(engine), -1.0, 1.0));
}

std::array<std::uint8_t, 12> WithCheckNibbles(std::array<std::uint8_t, 12> frame) {
    air::StoreCheckNibbles(std::span<std::uint8_t, 12>(frame));
    return frame;
}

}  // namespace quorvel
