#include "receive/fms/fsk_discriminator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "receive/stages/blackman_low_pass.h"
#include "receive/stages/vector_clones.h"

namespace quorvel::receive::fms {

namespace {

// A one-pole high-pass at about 30 Hz removes the offset of recorders and sound cards, which
// would otherwise leak into the correlators.
constexpr double kDcCutoffHertz = 30.0;
constexpr double kSilentEnergy = 1e-12;
// Below half a unit in the last place of any total above silence, and still a normal float.
constexpr float kTiny = 1e-35f;
// High-passed values this small are stored as 0: they lie hundreds of decibels below the
// silence threshold, and as float they would be denormal, which the processor handles a
// hundred times slower, for the thousands of samples the high-pass takes to decay into
// digital silence.
constexpr double kNegligible = 1e-30;
// Input is taken in pieces whose values stay in the first-level cache.
constexpr std::size_t kPieceSamples = 1024;

// The folded taps of one correlator: the signal shifted down by the centre frequency,
// low-passed, turned by the tone's offset from the centre and summed over one bit. All four
// steps are linear and time-invariant apart from phase factors common to a whole window,
// which the energy does not see, so they make one complex filter on the input. Measured
// from the middle of its span (v) and of the bit (q), its taps are Hermitian: the real parts
// mirror, the imaginary parts mirror with the sign turned.
struct FoldedTaps {
    std::vector<float> re, im;
};

FoldedTaps CorrelatorTaps(const std::vector<double>& lowPass, std::size_t window, double centreStep,
                          double toneStep) {
    const std::size_t span = lowPass.size() + window - 1;
    const double middle = static_cast<double>(span - 1) / 2.0;
    const double bitMiddle = static_cast<double>(window - 1) / 2.0;
    FoldedTaps taps;
    for (std::size_t i = 0; i < (span + 1) / 2; ++i) {
        std::complex<double> tap;
        for (std::size_t q = 0; q < window; ++q) {
            // Input i of the span meets this low-pass tap in the q-th newest term of the sum.
            const auto index =
                static_cast<std::ptrdiff_t>(i + q + 1) - static_cast<std::ptrdiff_t>(window);
            if (index < 0 || index >= static_cast<std::ptrdiff_t>(lowPass.size())) continue;
            const double v = static_cast<double>(i) - middle;
            const double centred = static_cast<double>(q) - bitMiddle;
            tap += lowPass[static_cast<std::size_t>(index)] *
                   std::polar(1.0, -(centreStep * v + toneStep * centred));
        }
        // The middle input of an odd span pairs with itself and so is counted twice.
        const double weight = 2 * i + 1 == span ? 0.5 : 1.0;
        taps.re.push_back(static_cast<float>(weight * tap.real()));
        taps.im.push_back(static_cast<float>(weight * tap.imag()));
    }
    return taps;
}

}  // namespace

// Correlating the real signal with each tone directly leaves the images at the sum
// frequencies, which ripple through every bit by a third of the swing and mislead the bit
// clock. So the signal is shifted down by the centre frequency and low-passed, which leaves
// the tones at -300 and +300 Hz and nothing else, before each tone is summed over a bit.
//
// The filters run in float: their rounding (about 1e-7 of the signal, some 130 dB down) lies
// far below the quantisation of 16-bit audio (some 100 dB below full scale), and the soft
// values they yield are compared against thresholds of a few hundredths.
FskDiscriminator::FskDiscriminator(double samplesPerSecond)
    : m_samplesPerBit(samplesPerSecond / air::kFmsBitsPerSecond),
      m_window(static_cast<std::size_t>(std::lround(m_samplesPerBit))),
      m_windowSquared(static_cast<float>(m_window * m_window)),
      m_dcPole(std::exp(-2.0 * std::numbers::pi * kDcCutoffHertz / samplesPerSecond)) {
    const auto half =
        static_cast<std::size_t>(std::lround(kFskLowPassSeconds * samplesPerSecond / 2.0));
    const std::vector<double> lowPass =
        stages::BlackmanLowPassTaps(kFskLowPassHertz / samplesPerSecond, half);
    // A value stands for the middle of its bit window, as the correlators summed the last
    // `window` low-passed samples, each centred on its low-pass span.
    m_trail = half + m_window / 2;
    m_lead = lowPass.size() + m_window - 2 - m_trail;
    const double centreStep = 2.0 * std::numbers::pi * kFskCentreHertz / samplesPerSecond;
    const double toneStep = 2.0 * std::numbers::pi * kFskToneOffsetHertz / samplesPerSecond;
    // The mark tone sits below the centre, the space tone above it.
    FoldedTaps mark = CorrelatorTaps(lowPass, m_window, centreStep, toneStep);
    FoldedTaps space = CorrelatorTaps(lowPass, m_window, centreStep, -toneStep);
    m_markRe = std::move(mark.re);
    m_markIm = std::move(mark.im);
    m_spaceRe = std::move(space.re);
    m_spaceIm = std::move(space.im);
    // Before the stream lies silence.
    m_passed.assign(m_lead, 0.0f);
}

void FskDiscriminator::Feed(std::span<const float> samples, FskSoftSignal& signal) {
    for (std::size_t first = 0; first < samples.size(); first += kPieceSamples) {
        HighPass(samples.subspan(first, std::min(kPieceSamples, samples.size() - first)));
        Correlate(signal);
    }
}

void FskDiscriminator::Finish(FskSoftSignal& signal) {
    if (m_finished) return;
    m_finished = true;
    if (m_inputs == 0) return;
    Feed(std::vector<float>(m_trail, 0.0f), signal);
}

void FskDiscriminator::HighPass(std::span<const float> samples) {
    m_inputs += static_cast<std::int64_t>(samples.size());
    const std::size_t first = m_passed.size();
    m_passed.resize(first + samples.size());
    float* passed = m_passed.data() + first;
    for (const float sample : samples) {
        const double input = sample;
        // The new difference is formed apart from the feedback, so that each sample waits on
        // one product and one sum of the last.
        m_highPassed = m_dcPole * m_highPassed + (input - m_previousInput);
        m_previousInput = input;
        *passed++ = std::abs(m_highPassed) < kNegligible ? 0.0f : static_cast<float>(m_highPassed);
    }
}

VECTOR_LOOP void FskDiscriminator::CorrelateLoop(FskSoftSignal& signal) {
    const std::size_t span = m_lead + 1 + m_trail;
    if (m_passed.size() < span) return;
    const std::size_t count = m_passed.size() - (span - 1);
    // Each tap pair runs over the whole piece, into accumulators that live on the stack so
    // that the compiler sees they cannot overlap the input, and vectorises the loop.
    float markRe[kPieceSamples] = {}, markIm[kPieceSamples] = {};
    float spaceRe[kPieceSamples] = {}, spaceIm[kPieceSamples] = {};
    for (std::size_t p = 0; p < m_markRe.size(); ++p) {
        const float* early = &m_passed[p];
        const float* late = &m_passed[span - 1 - p];
        const float mr = m_markRe[p], mi = m_markIm[p], sr = m_spaceRe[p], si = m_spaceIm[p];
        for (std::size_t n = 0; n < count; ++n) {
            const float sum = early[n] + late[n];
            const float difference = early[n] - late[n];
            markRe[n] += mr * sum;
            markIm[n] += mi * difference;
            spaceRe[n] += sr * sum;
            spaceIm[n] += si * difference;
        }
    }
    m_soft.resize(count);
    m_level.resize(count);
    // Silence is told apart by the bits of the total energy: for floats of positive sign,
    // the order of their bits as integers is their order, and integer comparisons vectorise
    // where float ones do not (they may raise the invalid-operation flag). NaN reads as
    // silence, as a float comparison would have it.
    const auto silentBits =
        std::bit_cast<std::int32_t>(static_cast<float>(kSilentEnergy) * m_windowSquared);
    const auto infinityBits = std::bit_cast<std::int32_t>(std::numeric_limits<float>::infinity());
    float* soft = m_soft.data();
    float* level = m_level.data();
    const float windowSquared = m_windowSquared;
    for (std::size_t n = 0; n < count; ++n) {
        const float markEnergy = markRe[n] * markRe[n] + markIm[n] * markIm[n];
        const float spaceEnergy = spaceRe[n] * spaceRe[n] + spaceIm[n] * spaceIm[n];
        const float total = markEnergy + spaceEnergy;
        // kTiny cannot change the quotient of a total above silence, and keeps the divisor
        // of silence from 0.
        const float quotient = (markEnergy - spaceEnergy) / (total + kTiny);
        const auto totalBits = std::bit_cast<std::int32_t>(total);
        const std::int32_t heard = -((totalBits > silentBits) & (totalBits <= infinityBits));
        level[n] = total / windowSquared;
        soft[n] = std::bit_cast<float>(std::bit_cast<std::int32_t>(quotient) & heard);
    }
    signal.level.Append(m_level);
    signal.soft.Append(m_soft);
    m_passed.erase(m_passed.begin(), m_passed.begin() + static_cast<std::ptrdiff_t>(count));
}

VECTOR_WIDE void FskDiscriminator::CorrelateWide(FskSoftSignal& signal) {
    return CorrelateLoop(signal);
}

void FskDiscriminator::Correlate(FskSoftSignal& signal) {
    if (stages::WideVectors()) return CorrelateWide(signal);
    return CorrelateLoop(signal);
}

}  // namespace quorvel::receive::fms
