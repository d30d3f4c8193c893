#include "receive/stages/tone_power.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "receive/stages/vector_clones.h"

namespace quorvel::receive::stages {

WindowedBlock::WindowedBlock(std::size_t samples) : m_window(samples), m_weighted(samples) {
    double sum = 0.0, squares = 0.0;
    for (std::size_t i = 0; i < samples; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(samples));
        m_window[i] = static_cast<float>(w);
        sum += w;
        squares += w * w;
    }
    m_shareScale = 2.0 * squares / (sum * sum);
    m_windowSum = sum;
}

double WindowedBlock::Load(std::span<const float> samples) {
    // Four partial sums, so that the compiler may keep them in one register.
    constexpr std::size_t kLanes = 4;
    std::array<float, kLanes> energy{};
    const std::size_t size = m_window.size();
    const std::size_t whole = size - size % kLanes;
    for (std::size_t i = 0; i < whole; i += kLanes) {
        for (std::size_t l = 0; l < kLanes; ++l) {
            const float weighted = m_window[i + l] * samples[i + l];
            m_weighted[i + l] = weighted;
            energy[l] += weighted * weighted;
        }
    }
    for (std::size_t i = whole; i < size; ++i) {
        m_weighted[i] = m_window[i] * samples[i];
        energy[0] += m_weighted[i] * m_weighted[i];
    }
    return static_cast<double>(energy[0]) + energy[1] + energy[2] + energy[3];
}

float GoertzelCoefficient(double hertz, double samplesPerSecond) {
    return static_cast<float>(2.0 * std::cos(2.0 * std::numbers::pi * hertz / samplesPerSecond));
}

namespace {

// Inlined into each build of GoertzelPowers, so that each build has its own loop.
template <std::size_t Count>
[[gnu::always_inline]] inline std::array<float, Count> Powers(
    std::span<const float> block, const std::array<float, Count>& coefficients) {
    // Two samples a step, the two states taking turns as the newer one, so that no state is
    // copied from register to register. x - s2 first: the step that waits for the previous one
    // is then one product and one sum, not two sums.
    std::array<float, Count> newer{}, older{};
    std::size_t n = 0;
    for (; n + 2 <= block.size(); n += 2) {
        const float x0 = block[n], x1 = block[n + 1];
        for (std::size_t f = 0; f < Count; ++f) {
            older[f] = (x0 - older[f]) + coefficients[f] * newer[f];
            newer[f] = (x1 - newer[f]) + coefficients[f] * older[f];
        }
    }
    for (; n < block.size(); ++n) {
        for (std::size_t f = 0; f < Count; ++f) {
            const float s0 = (block[n] - older[f]) + coefficients[f] * newer[f];
            older[f] = newer[f];
            newer[f] = s0;
        }
    }
    std::array<float, Count> powers{};
    for (std::size_t f = 0; f < Count; ++f) {
        powers[f] =
            newer[f] * newer[f] + older[f] * older[f] - coefficients[f] * newer[f] * older[f];
    }
    return powers;
}

template <std::size_t Count>
VECTOR_WIDE std::array<float, Count> WidePowers(std::span<const float> block,
                                                const std::array<float, Count>& coefficients) {
    return Powers(block, coefficients);
}

}  // namespace

template <>
std::array<float, 36> GoertzelPowers(std::span<const float> block,
                                     const std::array<float, 36>& coefficients) {
    return WideVectors() ? WidePowers(block, coefficients) : Powers(block, coefficients);
}

template <>
std::array<float, 39> GoertzelPowers(std::span<const float> block,
                                     const std::array<float, 39>& coefficients) {
    return WideVectors() ? WidePowers(block, coefficients) : Powers(block, coefficients);
}

template <std::size_t Count>
LongBlockGoertzel<Count>::LongBlockGoertzel(const std::array<double, Count>& radiansPerSample,
                                            std::size_t blockSamples)
    : m_blockSamples(blockSamples) {
    // The last group of kPhases samples is filled up with zeros, which add nothing.
    const std::size_t groups = (blockSamples + kPhases - 1) / kPhases;
    for (std::size_t f = 0; f < Count; ++f) {
        const double w = radiansPerSample[f] * kPhases;
        m_coefficients[f].fill(static_cast<float>(2.0 * std::cos(w)));
        m_cosines[f] = std::cos(w);
        m_sines[f] = std::sin(w);
        for (std::size_t p = 0; p < kPhases; ++p) {
            // A recursion ends with its sequence's spectrum turned by the frequency times the
            // block index of the sequence's last sample.
            const auto last = static_cast<double>((groups - 1) * kPhases + p);
            m_turns[f][p] = std::polar(1.0, -radiansPerSample[f] * last);
        }
    }
}

template <std::size_t Count>
std::array<float, Count> LongBlockGoertzel<Count>::Powers(std::span<const float> block) const {
    Lanes s1{}, s2{};
    const std::size_t whole = m_blockSamples / kPhases * kPhases;
    Step(block.first(whole), s1, s2);
    if (whole < m_blockSamples) {
        std::array<float, kPhases> rest{};
        std::copy(block.begin() + static_cast<std::ptrdiff_t>(whole),
                  block.begin() + static_cast<std::ptrdiff_t>(m_blockSamples), rest.begin());
        Step(rest, s1, s2);
    }
    std::array<float, Count> powers{};
    for (std::size_t f = 0; f < Count; ++f) {
        double re = 0.0, im = 0.0;
        for (std::size_t p = 0; p < kPhases; ++p) {
            // The sequence's spectrum at its last sample, s1 - e^(-jw) s2, turned back.
            const double yRe = s1[f][p] - m_cosines[f] * s2[f][p];
            const double yIm = m_sines[f] * s2[f][p];
            const std::complex<double> turn = m_turns[f][p];
            re += yRe * turn.real() - yIm * turn.imag();
            im += yRe * turn.imag() + yIm * turn.real();
        }
        powers[f] = static_cast<float>(re * re + im * im);
    }
    return powers;
}

template <std::size_t Count>
void LongBlockGoertzel<Count>::Step(std::span<const float> samples, Lanes& s1, Lanes& s2) const {
    for (std::size_t n = 0; n < samples.size(); n += kPhases) {
        const float* x = samples.data() + n;
        for (std::size_t f = 0; f < Count; ++f) {
            for (std::size_t p = 0; p < kPhases; ++p) {
                const float s0 = (x[p] - s2[f][p]) + m_coefficients[f][p] * s1[f][p];
                s2[f][p] = s1[f][p];
                s1[f][p] = s0;
            }
        }
    }
}

template class LongBlockGoertzel<3>;
template class LongBlockGoertzel<15>;

}  // namespace quorvel::receive::stages
