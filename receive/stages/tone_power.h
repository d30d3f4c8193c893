#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace quorvel::receive::stages {

// The pieces the tone detectors share: a Hann-windowed block, and the power of a set of
// frequencies in it by the Goertzel recursion.
//
// Both are float, four frequencies to an SSE register: the samples are floats of 16-bit audio
// to begin with, and over the detectors' blocks (160 to 2200 samples) the powers come within
// 3e-5 of the exact sum's, measured against the power of a tone that fills the block (the
// test holds them to it), while the detectors' thresholds are shares of 0.05 of that and more.

// A block of samples weighted by a Hann window of its length, held for the Goertzel passes.
class WindowedBlock {
public:
    explicit WindowedBlock(std::size_t samples);

    std::size_t Size() const { return m_window.size(); }
    // What turns a frequency's power into its share of the block's energy: a pure tone on a
    // bin gives |X|^2 = (a/2 sum w)^2 against a block energy a^2/2 sum w^2.
    double ShareScale() const { return m_shareScale; }
    // The window's weights summed: a sine of amplitude a on a bin gives |X| = a/2 times this.
    double WindowSum() const { return m_windowSum; }

    // Weights the first Size() samples; returns the weighted block's energy.
    double Load(std::span<const float> samples);
    std::span<const float> Weighted() const { return m_weighted; }

private:
    std::vector<float> m_window;
    std::vector<float> m_weighted;
    double m_shareScale;
    double m_windowSum;
};

// 2 cos(2 pi f / rate), the Goertzel recursion's coefficient for `hertz`.
float GoertzelCoefficient(double hertz, double samplesPerSecond);

// The squared magnitude of the block's spectrum at each coefficient's frequency, every
// recursion stepped side by side in one pass over the block. The compiler keeps the states in
// SSE registers, four frequencies to one (eight to an AVX2 register where the processor has
// them: vector_clones.h), and with as many as the five-tone blocks look for the steps of
// different frequencies overlap. Compiled for the counts the detectors use (tone_power.cpp),
// where the compiler vectorises the steps as it does not always once they are inlined
// elsewhere.
template <std::size_t Count>
std::array<float, Count> GoertzelPowers(std::span<const float> block,
                                        const std::array<float, Count>& coefficients);
// The five-tone blocks: a standard's eleven tones, or the twelve of the ZVEI set with both
// repeat tones, and the siren's 675 Hz, each at three offsets.
template <>
std::array<float, 36> GoertzelPowers(std::span<const float>, const std::array<float, 36>&);
template <>
std::array<float, 39> GoertzelPowers(std::span<const float>, const std::array<float, 39>&);

// The same for a few frequencies over a long block. One recursion alone waits for each step
// before the next; here the block is taken as kPhases interleaved sequences, every kPhases-th
// sample from each of the first kPhases on, which lie side by side in memory and so in the
// lanes of one register. Each is a recursion at kPhases times the frequency, and their
// spectra are added with each sequence's phase: the same sum over the block, in a quarter of
// the steps. Set up once for a block length; compiled for the counts the detectors use, as
// GoertzelPowers is.
template <std::size_t Count>
class LongBlockGoertzel {
public:
    static constexpr std::size_t kPhases = 4;

    // `radiansPerSample`: 2 pi f / rate of each frequency.
    LongBlockGoertzel(const std::array<double, Count>& radiansPerSample, std::size_t blockSamples);

    // The powers over the block's samples (blockSamples of them).
    std::array<float, Count> Powers(std::span<const float> block) const;

private:
    // Every frequency's state in each phase's lane.
    using Lanes = std::array<std::array<float, kPhases>, Count>;

    // Steps the recursions over `samples`, kPhases at a time.
    void Step(std::span<const float> samples, Lanes& s1, Lanes& s2) const;

    std::size_t m_blockSamples;
    Lanes m_coefficients{};  // one copy per lane, so that the lanes multiply as one register
    std::array<double, Count> m_cosines{}, m_sines{};
    std::array<std::array<std::complex<double>, kPhases>, Count> m_turns{};
};
// The double tone's 675 Hz and its five second tones, each at three offsets.
extern template class LongBlockGoertzel<3>;
extern template class LongBlockGoertzel<15>;

}  // namespace quorvel::receive::stages
