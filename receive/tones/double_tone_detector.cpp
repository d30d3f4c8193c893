#include "receive/tones/double_tone_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "receive/whole_recording.h"

namespace {

constexpr double kBlockSeconds = 0.100;
constexpr double kHopSeconds = 0.050;
// A block carries a double tone when 675 Hz and the second tone each hold this share of the
// block's energy: equal tones alone hold half each, white noise at 0 dB SNR over the whole
// band still leaves each a quarter, and a twist of 10 dB leaves the weaker a tenth.
constexpr double kMinToneShare = 0.06;
// The same kind with gaps of up to two blocks (100 ms of a fade) is one double tone.
constexpr std::int64_t kMaxGapBlocks = 2;
// Shorter stretches are not reported: a receiver would not respond to them either.
constexpr double kMinReportSeconds = 1.0;

// Each tone is also looked for 0.5 % above and below, as a sample clock off that much moves
// it: the second tones up to 2280 Hz by 11 Hz, half the main lobe's reach.
constexpr std::array<double, DoubleToneDetector::kOffsets> kFrequencyOffsets = {1.0 - 0.005, 1.0,
                                                                                1.0 + 0.005};

// 2 pi f / rate of each tone at each offset.
template <std::size_t Tones>
std::array<double, Tones * kFrequencyOffsets.size()> Radians(const std::array<double, Tones>& hertz,
                                                             double samplesPerSecond) {
    std::array<double, Tones * kFrequencyOffsets.size()> radians{};
    for (std::size_t t = 0; t < Tones; ++t) {
        for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
            radians[t * kFrequencyOffsets.size() + o] =
                2.0 * std::numbers::pi * hertz[t] * kFrequencyOffsets[o] / samplesPerSecond;
        }
    }
    return radians;
}

// The block's power at one frequency: the strongest of its offsets.
double Strongest(const float* powers) {
    return *std::max_element(powers, powers + kFrequencyOffsets.size());
}

std::array<double, kSirenKinds.size()> UpperHertz() {
    std::array<double, kSirenKinds.size()> hertz{};
    for (std::size_t k = 0; k < kSirenKinds.size(); ++k) hertz[k] = kSirenKinds[k].upperHertz;
    return hertz;
}

}  // namespace

DoubleToneDetector::DoubleToneDetector(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond),
      m_block(static_cast<std::size_t>(std::lround(kBlockSeconds * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_base(Radians(std::array{kSirenBaseHertz}, samplesPerSecond), m_block.Size()),
      m_upper(Radians(UpperHertz(), samplesPerSecond), m_block.Size()) {}

// The second tones are looked for only once 675 Hz is there, as most blocks lack it.
int DoubleToneDetector::Classify(std::span<const float> samples) {
    const double energy = m_block.Load(samples);
    if (energy <= 0.0) return kNoKind;
    const double minPower = kMinToneShare * energy / m_block.ShareScale();
    const auto base = m_base.Powers(m_block.Weighted());
    if (Strongest(base.data()) < minPower) return kNoKind;
    const auto upper = m_upper.Powers(m_block.Weighted());
    int best = kNoKind;
    double bestPower = minPower;
    for (std::size_t k = 0; k < kSirenKinds.size(); ++k) {
        const double power = Strongest(upper.data() + k * kOffsets);
        if (power >= bestPower) {
            best = static_cast<int>(k);
            bestPower = power;
        }
    }
    return best;
}

void DoubleToneDetector::Feed(std::span<const float> samples) {
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    std::size_t first = 0;
    for (; first + m_block.Size() <= m_pending.size(); first += m_hopSamples)
        AddLabel(Classify(std::span(m_pending).subspan(first, m_block.Size())));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(first));
}

void DoubleToneDetector::AddLabel(int kind) {
    const std::int64_t block = m_blocks++;
    if (m_run && (kind != kNoKind && kind != m_run->kind)) CloseRun();
    if (m_run && block - m_run->lastBlock - 1 > kMaxGapBlocks) CloseRun();
    if (kind == kNoKind) return;
    if (m_run) {
        m_run->lastBlock = block;
    } else {
        m_run = Run{kind, block, block};
    }
}

void DoubleToneDetector::CloseRun() {
    // A block counts once the tones fill about half of it, so the first block's centre marks
    // the start, and each block stands for one hop of the tone.
    const double start = BlockStartSeconds(m_run->firstBlock) + 0.5 * (kBlockSeconds - kHopSeconds);
    const double duration =
        static_cast<double>(m_run->lastBlock - m_run->firstBlock + 1) * kHopSeconds;
    if (duration >= kMinReportSeconds) {
        m_done.emplace_back(SirenTone{std::max(0.0, start), duration,
                                      &kSirenKinds[static_cast<std::size_t>(m_run->kind)]});
    }
    m_run.reset();
}

void DoubleToneDetector::Finish() {
    if (m_run) CloseRun();
}

void DoubleToneDetector::TakeMessages(std::vector<DecodedMessage>& messages) {
    messages.insert(messages.end(), m_done.begin(), m_done.end());
    m_done.clear();
}

double DoubleToneDetector::SettledSeconds() const {
    return BlockStartSeconds(m_run ? m_run->firstBlock : m_blocks);
}

double DoubleToneDetector::BlockStartSeconds(std::int64_t block) const {
    return static_cast<double>(block) * static_cast<double>(m_hopSamples) / m_samplesPerSecond;
}

std::vector<SirenTone> DecodeSirenTones(const DecoderAudio& audio) {
    return MessagesOf<SirenTone>(DecodeWholeRecording(audio));
}
