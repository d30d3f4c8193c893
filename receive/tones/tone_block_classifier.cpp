#include "receive/tones/tone_block_classifier.h"

#include <algorithm>
#include <cmath>

#include "air/siren_tones.h"

namespace quorvel::receive::tones {

namespace {

constexpr double kHopSeconds = 0.005;

// The spacing in hertz of the closest two tones of the set.
double ClosestSpacingHertz(std::span<const std::int32_t> toneHertz) {
    double closest = toneHertz[0];
    for (std::size_t a = 0; a < toneHertz.size(); ++a) {
        for (std::size_t b = a + 1; b < toneHertz.size(); ++b)
            closest = std::min(closest, std::fabs(double(toneHertz[a] - toneHertz[b])));
    }
    return closest;
}

// A Hann window's first zero lies two bins, 2 / length, from its centre.
double WindowSeconds(std::span<const std::int32_t> toneHertz) {
    return 2.0 / ClosestSpacingHertz(toneHertz);
}

// A block carries a tone when the tone holds at least this share of the block's energy and
// is this many times stronger than any other tone of the set.
constexpr double kMinToneShare = 0.05;
constexpr double kMinDominance = 6.0;

}  // namespace

ToneBlockClassifier::ToneBlockClassifier(double samplesPerSecond,
                                         std::span<const std::int32_t> toneHertz)
    : m_setTones(toneHertz.size()),
      m_block(static_cast<std::size_t>(std::lround(WindowSeconds(toneHertz) * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_blockSeconds(static_cast<double>(m_block.Size()) / samplesPerSecond),
      m_hopSeconds(static_cast<double>(m_hopSamples) / samplesPerSecond) {
    if (m_setTones == air::kToneCount) {
        m_standardCoefficients = MakeCoefficients<air::kToneCount>(toneHertz, samplesPerSecond);
    } else {
        m_wideCoefficients = MakeCoefficients<kMaxSetTones>(toneHertz, samplesPerSecond);
    }
}

template <std::size_t SetTones>
ToneBlockClassifier::Coefficients<SetTones> ToneBlockClassifier::MakeCoefficients(
    std::span<const std::int32_t> toneHertz, double samplesPerSecond) {
    Coefficients<SetTones> coefficients{};
    for (std::size_t o = 0; o < kOffsets; ++o) {
        for (std::size_t slot = 0; slot <= SetTones; ++slot) {
            const double hertz = slot < SetTones ? toneHertz[slot] : air::kSirenBaseHertz;
            coefficients[o * (SetTones + 1) + slot] =
                stages::GoertzelCoefficient(hertz * kFrequencyOffsets[o], samplesPerSecond);
        }
    }
    return coefficients;
}

template <std::size_t SetTones>
std::array<float, kMaxSetTones + 1> ToneBlockClassifier::Powers(
    const Coefficients<SetTones>& coefficients) const {
    // Goertzel: the squared magnitude of the block's spectrum at every frequency looked for.
    const auto powers = stages::GoertzelPowers(m_block.Weighted(), coefficients);
    // Each frequency's strongest offset. Maxima of floats are exact, so float serves here as
    // well as double would.
    std::array<float, kMaxSetTones + 1> power{};
    for (std::size_t o = 0; o < kOffsets; ++o) {
        for (std::size_t f = 0; f < SetTones; ++f)
            power[f] = std::max(power[f], powers[o * (SetTones + 1) + f]);
        power.back() = std::max(power.back(), powers[o * (SetTones + 1) + SetTones]);
    }
    return power;
}

int ToneBlockClassifier::Classify(std::span<const float> samples) {
    const double energy = m_block.Load(samples);
    const std::array<float, kMaxSetTones + 1> power =
        m_setTones == air::kToneCount ? Powers<air::kToneCount>(m_standardCoefficients)
                                      : Powers<kMaxSetTones>(m_wideCoefficients);
    const auto best = static_cast<std::size_t>(
        std::max_element(power.begin(), power.begin() + static_cast<std::ptrdiff_t>(m_setTones)) -
        power.begin());
    float other = 0.0f;  // the strongest of the other tones and the siren's
    for (std::size_t f = 0; f < power.size(); ++f) {
        if (f != best) other = std::max(other, power[f]);
    }
    // The tests in double, as ever: six times a float is exact there.
    const double strongest = power[best];
    const bool carriesTone = energy > 0.0 &&
                             strongest * m_block.ShareScale() >= kMinToneShare * energy &&
                             strongest >= kMinDominance * static_cast<double>(other);
    return carriesTone ? static_cast<int>(best) : kNoTone;
}

}  // namespace quorvel::receive::tones
