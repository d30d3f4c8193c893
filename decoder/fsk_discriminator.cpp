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
constexpr std::int64_t kPhasorRefresh = 4096;

// Windowed-sinc (Blackman) low-pass with unit gain at 0 Hz and an odd number of taps.
std::vector<double> LowPassTaps(double rate) {
    const auto half = static_cast<std::size_t>(std::lround(kLowPassSeconds * rate / 2.0));
    std::vector<double> taps(2 * half + 1);
    double sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double offset = static_cast<double>(k) - static_cast<double>(half);
        const double x = 2.0 * kLowPassHertz / rate * offset;
        const double sinc =
            offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double phase =
            2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(taps.size() - 1);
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
      m_centreTurn(std::polar(1.0, -m_centreStep)),
      m_toneTurn(std::polar(1.0, m_toneStep)),
      m_shiftedRe(2 * m_lowPass.size()),
      m_shiftedIm(2 * m_lowPass.size()),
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

namespace {

// Products written out: the library's complex product guards against infinities, which costs
// more than the rest of a step.
std::complex<double> Times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
std::complex<double> TimesConjugate(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag()};
}

}  // namespace

void FskDiscriminator::Step(double input, FskSoftSignal& signal) {
    const std::int64_t n = m_inputs++;
    m_highPassed = m_dcPole * m_highPassed + input - m_previousInput;
    m_previousInput = input;

    // The shifted samples are kept twice over, so that the newest `taps` of them always lie
    // side by side; the low-pass is symmetric, so tap k may meet them oldest first.
    const std::size_t taps = m_lowPass.size();
    const std::size_t slot = m_shiftSlot;
    m_shiftSlot = slot + 1 == taps ? 0 : slot + 1;
    m_shiftedRe[slot] = m_shiftedRe[slot + taps] = m_highPassed * m_centrePhasor.real();
    m_shiftedIm[slot] = m_shiftedIm[slot + taps] = m_highPassed * m_centrePhasor.imag();
    const double* re = &m_shiftedRe[slot + 1];
    const double* im = &m_shiftedIm[slot + 1];
    double sumRe[4] = {}, sumIm[4] = {};
    for (std::size_t k = 0; k < taps; ++k) {
        sumRe[k & 3] += m_lowPass[k] * re[k];
        sumIm[k & 3] += m_lowPass[k] * im[k];
    }
    const std::complex<double> baseband((sumRe[0] + sumRe[1]) + (sumRe[2] + sumRe[3]),
                                        (sumIm[0] + sumIm[1]) + (sumIm[2] + sumIm[3]));
    // The mark tone sits below the centre, the space tone above it.
    const std::complex<double> markTerm = Times(baseband, m_tonePhasor);
    const std::complex<double> spaceTerm = TimesConjugate(baseband, m_tonePhasor);
    AdvancePhasors(n);

    const std::size_t windowSlot = m_windowSlot;
    m_windowSlot = windowSlot + 1 == m_window ? 0 : windowSlot + 1;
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

// The phasors turn by one step per sample; every so often they are set afresh from the phase
// itself, so that rounding cannot build up over hours of input.
void FskDiscriminator::AdvancePhasors(std::int64_t n) {
    const std::int64_t next = n + 1;
    if (next % kPhasorRefresh == 0) {
        const double t = static_cast<double>(next);
        m_centrePhasor = std::polar(1.0, -m_centreStep * t);
        m_tonePhasor = std::polar(1.0, m_toneStep * t);
        return;
    }
    m_centrePhasor = Times(m_centrePhasor, m_centreTurn);
    m_tonePhasor = Times(m_tonePhasor, m_toneTurn);
}
