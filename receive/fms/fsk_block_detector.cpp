#include "receive/fms/fsk_block_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "air/fms_air_format.h"
#include "receive/fms/fsk_discriminator.h"
#include "receive/stages/blackman_low_pass.h"
#include "receive/stages/vector_clones.h"

namespace quorvel::receive::fms {

namespace {

// The middle bit and two on either side.
constexpr int kSideBits = 2;
constexpr int kBlockBits = 2 * kSideBits + 1;
constexpr int kPatterns = 1 << kBlockBits;
// Digital silence: far below the energy of any block that holds a sound.
constexpr double kSilentEnergy = 1e-20;

using Complex = std::complex<double>;

// A sample at the lowest rate, 8000 Hz, is 0.15 bits.
static_assert(FskBlockDetector::kReachBackBits >=
              kBlockBits - 1 + 0.5 + kFskLowPassSeconds / 2.0 * air::kFmsBitsPerSecond + 0.15);

}  // namespace

FskBlockDetector::FskBlockDetector(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond),
      m_lowPass(stages::BlackmanLowPassTaps(
          kFskLowPassHertz / samplesPerSecond,
          static_cast<std::size_t>(std::lround(kFskLowPassSeconds * samplesPerSecond / 2.0)))) {}

double FskBlockDetector::Reach(double centre, double samplesPerBit) const {
    const auto half = static_cast<double>(m_lowPass.size() / 2);
    return centre + (kSideBits + 0.5) * samplesPerBit + half + 1.0;
}

VECTOR_LOOP void FskBlockDetector::SoftBitsLoop(const stages::SampleWindow& samples,
                                                BitTiming timing, int first, int lastBit,
                                                std::span<float> soft) const {
    const double bit = timing.samplesPerBit;
    // A block may be moved back by up to kSideBits, so the bits read begin that much earlier.
    const int firstBit = first - kBlockBits + 1;
    const int bits = static_cast<int>(soft.size()) + kBlockBits - 1 + kSideBits;
    // A recorder's clock that is off moves the tones with the bit rate; the fitted bit length
    // tells by how much, so that each bit still turns the phase by a quarter.
    const double scale = m_samplesPerSecond / air::kFmsBitsPerSecond / bit;
    const double centreStep = 2.0 * std::numbers::pi * kFskCentreHertz * scale / m_samplesPerSecond;
    const double toneStep =
        2.0 * std::numbers::pi * kFskToneOffsetHertz * scale / m_samplesPerSecond;

    // The baseband of the stretch the bits span: shifted down by the centre frequency and
    // low-passed, so that a one lies at -toneStep and a zero at +toneStep per sample.
    const auto half = static_cast<std::int64_t>(m_lowPass.size() / 2);
    const double start = timing.firstCentre + (firstBit - 0.5) * bit;
    const auto from = static_cast<std::int64_t>(std::ceil(start));
    const auto to = static_cast<std::int64_t>(std::ceil(start + bits * bit));
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0));
    // Real and imaginary parts apart, and the low-pass tap by tap over all samples, so that the
    // loops vectorise. The shift's phasor is turned on by a step per sample: over the few
    // hundred samples of a frame its rounding stays near 1e-13.
    const std::size_t inputs = count + m_lowPass.size() - 1;
    std::vector<double> shiftedRe(inputs), shiftedIm(inputs);
    const Complex centreTurn = std::polar(1.0, -centreStep);
    Complex shift = std::polar(1.0, -centreStep * static_cast<double>(from - half));
    for (std::size_t i = 0; i < inputs; ++i) {
        const double value = samples.At(from - half + static_cast<std::int64_t>(i));
        shiftedRe[i] = value * shift.real();
        shiftedIm[i] = value * shift.imag();
        shift *= centreTurn;
    }
    std::vector<double> basebandRe(count), basebandIm(count);
    for (std::size_t i = 0; i < m_lowPass.size(); ++i) {
        const double tap = m_lowPass[i];
        const double* re = shiftedRe.data() + i;
        const double* im = shiftedIm.data() + i;
        for (std::size_t n = 0; n < count; ++n) {
            basebandRe[n] += tap * re[n];
            basebandIm[n] += tap * im[n];
        }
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
            const auto at = static_cast<std::size_t>(n - from);
            const Complex z(basebandRe[at], basebandIm[at]);
            partial[static_cast<std::size_t>(j)][1] += z * turn;
            partial[static_cast<std::size_t>(j)][0] += z * std::conj(turn);
            turn *= step;
        }
    }

    // A one turns the phase on by a quarter down, a zero by a quarter up: the bits before a
    // bit of the pattern turn its correlation back by j or -j each. Each correlation is held in
    // its four quarter turns, j^q for q = 0 .. 3, so that a pattern's sum takes only additions.
    std::vector<std::array<std::array<Complex, 4>, 2>> turned(partial.size());
    for (std::size_t j = 0; j < partial.size(); ++j) {
        for (std::size_t tone = 0; tone < 2; ++tone) {
            const Complex z = partial[j][tone];
            turned[j][tone] = {z, Complex(-z.imag(), z.real()), -z, Complex(z.imag(), -z.real())};
        }
    }
    for (std::size_t k = 0; k < soft.size(); ++k) {
        const int bitIndex = first + static_cast<int>(k);
        const int place =
            std::clamp(kBlockBits - 1 - (lastBit - bitIndex), kSideBits, kBlockBits - 1);
        const auto blockStart = k + static_cast<std::size_t>(kBlockBits - 1 - place);
        // The patterns grown bit by bit, those with a common beginning sharing its sum; bit j
        // of a pattern's index is its bit j.
        std::array<Complex, kPatterns> sums{};
        std::array<std::size_t, kPatterns> quarters{};
        for (std::size_t j = 0; j < kBlockBits; ++j) {
            const auto& correlation = turned[blockStart + j];
            for (std::size_t p = std::size_t{1} << j; p-- > 0;) {
                const std::size_t q = quarters[p];
                sums[p | std::size_t{1} << j] = sums[p] + correlation[1][q];
                quarters[p | std::size_t{1} << j] = (q + 1) % 4;
                sums[p] += correlation[0][q];
                quarters[p] = (q + 3) % 4;
            }
        }
        double strongest[2] = {0.0, 0.0};
        for (std::size_t pattern = 0; pattern < kPatterns; ++pattern) {
            const std::size_t bitOfPattern = (pattern >> place) & 1;
            strongest[bitOfPattern] = std::max(strongest[bitOfPattern], std::norm(sums[pattern]));
        }
        const double total = strongest[0] + strongest[1];
        soft[k] = total > kSilentEnergy ? static_cast<float>((strongest[1] - strongest[0]) / total)
                                        : 0.0f;
    }
}

VECTOR_WIDE void FskBlockDetector::SoftBitsWide(const stages::SampleWindow& samples,
                                                BitTiming timing, int first, int lastBit,
                                                std::span<float> soft) const {
    return SoftBitsLoop(samples, timing, first, lastBit, soft);
}

void FskBlockDetector::SoftBits(const stages::SampleWindow& samples, BitTiming timing, int first,
                                int lastBit, std::span<float> soft) const {
    if (stages::WideVectors()) return SoftBitsWide(samples, timing, first, lastBit, soft);
    return SoftBitsLoop(samples, timing, first, lastBit, soft);
}

}  // namespace quorvel::receive::fms
