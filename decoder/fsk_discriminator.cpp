#include "fsk_discriminator.h"

#include <cmath>
#include <numbers>

namespace {

// A one-pole high-pass at about 30 Hz removes the offset of recorders and sound cards, which
// would otherwise leak into the correlators.
constexpr double kDcCutoffHertz = 30.0;
constexpr double kSilentEnergy = 1e-12;
constexpr double kCentreHertz = (kFmsMarkHertz + kFmsSpaceHertz) / 2.0;
constexpr double kToneOffsetHertz = (kFmsSpaceHertz - kFmsMarkHertz) / 2.0;
// The low-pass after the shift keeps +-1000 Hz: both tones with their keying sidebands, while
// the images at -3000 Hz and the noise beyond are gone. 2.5 ms of taps give a transition
// band of a few hundred hertz at every rate.
constexpr double kLowPassHertz = 1000.0;
constexpr double kLowPassSeconds = 0.0025;

// Windowed-sinc (Blackman) low-pass with unit gain at 0 Hz and an odd number of taps.
std::vector<double> LowPassTaps(double rate) {
    const auto half = static_cast<std::size_t>(std::lround(kLowPassSeconds * rate / 2.0));
    std::vector<double> taps(2 * half + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double offset = static_cast<double>(k) - static_cast<double>(half);
        const double x = 2.0 * kLowPassHertz / rate * offset;
        const double sinc = offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps.size() - 1);
        const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        taps[k] = sinc * blackman;
        sum += taps[k];
    }
    for (double& tap : taps) tap /= sum;
    return taps;
}

}  // namespace

// Correlating the real signal with each tone directly leaves the images at the sum
// frequencies, which ripple through every bit by a third of the swing and mislead the bit
// clock. So the signal is first shifted down by the centre frequency and low-passed, which
// leaves the tones at -300 and +300 Hz and nothing else.
FskDiscriminator::FskDiscriminator(double samplesPerSecond)
    : m_samplesPerBit(samplesPerSecond / kFmsBitsPerSecond),
      m_lowPass(LowPassTaps(samplesPerSecond)),
      m_window(static_cast<std::size_t>(std::lround(m_samplesPerBit))),
      m_delay(m_lowPass.size() / 2 + m_window / 2),
      m_windowSquared(static_cast<double>(m_window * m_window)),
      m_dcPole(std::exp(-2.0 * std::numbers::pi * kDcCutoffHertz / samplesPerSecond)),
      m_centreStep(2.0 * std::numbers::pi * kCentreHertz / samplesPerSecond),
      m_toneStep(2.0 * std::numbers::pi * kToneOffsetHertz / samplesPerSecond),
      m_shifted(m_lowPass.size()),
      m_markTerms(m_window),
      m_spaceTerms(m_window) {}

void FskDiscriminator::Feed(std::span<const float> samples, FskSoftSignal& signal) {
    for (const float sample : samples) Step(sample, signal);
}

void FskDiscriminator::Finish(FskSoftSignal& signal) {
    if (m_finished) return;
    m_finished = true;
    const std::int64_t heard = m_inputs;
    for (std::size_t i = 0; i < m_delay && signal.soft.End() < heard; ++i) Step(0.0, signal);
}

void FskDiscriminator::Step(double input, FskSoftSignal& signal) {
    const std::int64_t n = m_inputs++;
    m_highPassed = m_dcPole * m_highPassed + input - m_previousInput;
    m_previousInput = input;

    const double t = static_cast<double>(n);
    const std::size_t taps = m_shifted.size();
    const auto slot = static_cast<std::size_t>(n % static_cast<std::int64_t>(taps));
    m_shifted[slot] = m_highPassed * std::polar(1.0, -m_centreStep * t);
    std::complex<double> baseband;
    for (std::size_t k = 0; k < taps; ++k) {
        // Tap k meets the sample k steps back.
        baseband += m_lowPass[k] * m_shifted[(slot + taps - k) % taps];
    }
    // The mark tone sits below the centre, the space tone above it.
    const std::complex<double> markTerm = baseband * std::polar(1.0, m_toneStep * t);
    const std::complex<double> spaceTerm = baseband * std::polar(1.0, -m_toneStep * t);
    const auto windowSlot = static_cast<std::size_t>(n % static_cast<std::int64_t>(m_window));
    m_mark += markTerm - m_markTerms[windowSlot];
    m_space += spaceTerm - m_spaceTerms[windowSlot];
    m_markTerms[windowSlot] = markTerm;
    m_spaceTerms[windowSlot] = spaceTerm;

    if (n < static_cast<std::int64_t>(m_delay)) return;
    const double markEnergy = std::norm(m_mark);
    const double spaceEnergy = std::norm(m_space);
    const double total = markEnergy + spaceEnergy;
    signal.level.Append(static_cast<float>(total / m_windowSquared));
    signal.soft.Append(total > kSilentEnergy * m_windowSquared
                           ? static_cast<float>((markEnergy - spaceEnergy) / total)
                           : 0.0f);
}
