#include "fsk_block_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "blackman_low_pass.h"
#include "fms_air_format.h"

namespace {

// The middle bit and two on either side.
constexpr int kSideBits = 2;
constexpr int kBlockBits = 2 * kSideBits + 1;
constexpr int kPatterns = 1 << kBlockBits;
constexpr double kCentreHertz = (kFmsMarkHertz + kFmsSpaceHertz) / 2.0;
constexpr double kToneOffsetHertz = (kFmsSpaceHertz - kFmsMarkHertz) / 2.0;
// The low-pass after the shift to the centre frequency: the discriminator's, which keeps both
// tones with their keying sidebands and removes the images and the noise beyond.
constexpr double kLowPassHertz = 1000.0;
constexpr double kLowPassSeconds = 0.0025;
constexpr double kSilentEnergy = 1e-20;

using Complex = std::complex<double>;

// A sample at the lowest rate, 8000 Hz, is 0.15 bits.
static_assert(FskBlockDetector::kReachBackBits >=
              kBlockBits - 1 + 0.5 + kLowPassSeconds / 2.0 * kFmsBitsPerSecond + 0.15);

}  // namespace

FskBlockDetector::FskBlockDetector(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond),
      m_lowPass(BlackmanLowPassTaps(
          kLowPassHertz / samplesPerSecond,
          static_cast<std::size_t>(std::lround(kLowPassSeconds * samplesPerSecond / 2.0)))) {}

double FskBlockDetector::Reach(double centre, double samplesPerBit) const {
    const auto half = static_cast<double>(m_lowPass.size() / 2);
    return centre + (kSideBits + 0.5) * samplesPerBit + half + 1.0;
}

void FskBlockDetector::SoftBits(const SampleWindow& samples, BitTiming timing, int first,
                                int lastBit, std::span<float> soft) const {
    const double bit = timing.samplesPerBit;
    // A block may be moved back by up to kSideBits, so the bits read begin that much earlier.
    const int firstBit = first - kBlockBits + 1;
    const int bits = static_cast<int>(soft.size()) + kBlockBits - 1 + kSideBits;
    // A recorder's clock that is off moves the tones with the bit rate; the fitted bit length
    // tells by how much, so that each bit still turns the phase by a quarter.
    const double scale = m_samplesPerSecond / kFmsBitsPerSecond / bit;
    const double centreStep = 2.0 * std::numbers::pi * kCentreHertz * scale / m_samplesPerSecond;
    const double toneStep = 2.0 * std::numbers::pi * kToneOffsetHertz * scale / m_samplesPerSecond;

    // The baseband of the stretch the bits span: shifted down by the centre frequency and
    // low-passed, so that a one lies at -toneStep and a zero at +toneStep per sample.
    const auto half = static_cast<std::int64_t>(m_lowPass.size() / 2);
    const double start = timing.firstCentre + (firstBit - 0.5) * bit;
    const auto from = static_cast<std::int64_t>(std::ceil(start));
    const auto to = static_cast<std::int64_t>(std::ceil(start + bits * bit));
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0));
    std::vector<Complex> shifted(count + m_lowPass.size() - 1);
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        const std::int64_t n = from - half + static_cast<std::int64_t>(i);
        shifted[i] = static_cast<double>(samples.At(n)) *
                     std::polar(1.0, -centreStep * static_cast<double>(n));
    }
    std::vector<Complex> baseband(count);
    for (std::size_t n = 0; n < count; ++n) {
        Complex sum;
        for (std::size_t i = 0; i < m_lowPass.size(); ++i) sum += m_lowPass[i] * shifted[n + i];
        baseband[n] = sum;
    }

    // Each bit's correlation with either tone, the phase measured from the bit's start.
    const Complex step = std::polar(1.0, toneStep);
    std::vector<std::array<Complex, 2>> partial(static_cast<std::size_t>(bits));
    for (int j = 0; j < bits; ++j) {
        const double bitStart = start + j * bit;
        // Within the stretch, whatever the rounding of the bit's start and end.
        const auto begin = std::max(from, static_cast<std::int64_t>(std::ceil(bitStart)));
        const auto end = std::min(to, static_cast<std::int64_t>(std::ceil(bitStart + bit)));
        // The tone's turn from the bit's start at its first sample, then a step per sample.
        Complex turn = std::polar(1.0, toneStep * (static_cast<double>(begin) - bitStart));
        for (std::int64_t n = begin; n < end; ++n) {
            const Complex z = baseband[static_cast<std::size_t>(n - from)];
            partial[static_cast<std::size_t>(j)][1] += z * turn;
            partial[static_cast<std::size_t>(j)][0] += z * std::conj(turn);
            turn *= step;
        }
    }

    // A one turns the phase on by a quarter down, a zero by a quarter up: the bits before a
    // bit of the pattern turn its correlation back by j or -j each.
    for (std::size_t k = 0; k < soft.size(); ++k) {
        const int bitIndex = first + static_cast<int>(k);
        const int place =
            std::clamp(kBlockBits - 1 - (lastBit - bitIndex), kSideBits, kBlockBits - 1);
        const auto blockStart = k + static_cast<std::size_t>(kBlockBits - 1 - place);
        double strongest[2] = {0.0, 0.0};
        for (int pattern = 0; pattern < kPatterns; ++pattern) {
            Complex sum;
            Complex turn = 1.0;
            for (int j = 0; j < kBlockBits; ++j) {
                const int one = (pattern >> j) & 1;
                sum += turn * partial[blockStart + static_cast<std::size_t>(j)]
                                     [static_cast<std::size_t>(one)];
                turn *= one ? Complex(0.0, 1.0) : Complex(0.0, -1.0);
            }
            const int bitOfPattern = (pattern >> place) & 1;
            strongest[bitOfPattern] = std::max(strongest[bitOfPattern], std::norm(sum));
        }
        const double total = strongest[0] + strongest[1];
        soft[k] = total > kSilentEnergy ? static_cast<float>((strongest[1] - strongest[0]) / total)
                                        : 0.0f;
    }
}
