#include "receive/tones/double_tone_detector.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quorvel::receive::tones {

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
// The tones are fitted over the second after the onset, which the first 100 ms leave out.
constexpr double kFitDelaySeconds = 0.100;
constexpr double kFitSeconds = 1.000;
// A run's first block carries the tones once they fill about half of it, its last likewise:
// each edge lies within a hop of the block's middle, and is looked for a little beyond.
constexpr double kEdgeSearchSeconds = kHopSeconds + 0.020;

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

// A report's spectrum around a tone reaches three times its tolerance either side.
constexpr double kPlotReachTolerances = 3.0;
double PlotFirstHertz(double hertz, double tolerance) {
    return hertz - kPlotReachTolerances * tolerance;
}
std::size_t PlotPoints(double tolerance) {
    return static_cast<std::size_t>(2.0 * kPlotReachTolerances * tolerance /
                                    messages::kSirenSpectrumStepHertz) +
           1;
}

std::array<double, air::kSirenKinds.size()> UpperHertz() {
    std::array<double, air::kSirenKinds.size()> hertz{};
    for (std::size_t k = 0; k < air::kSirenKinds.size(); ++k)
        hertz[k] = air::kSirenKinds[k].upperHertz;
    return hertz;
}

}  // namespace

DoubleToneDetector::DoubleToneDetector(double samplesPerSecond, bool plots)
    : m_samplesPerSecond(samplesPerSecond),
      m_plots(plots),
      m_block(static_cast<std::size_t>(std::lround(kBlockSeconds * samplesPerSecond))),
      m_hopSamples(static_cast<std::size_t>(std::lround(kHopSeconds * samplesPerSecond))),
      m_edgeSearchSamples(kEdgeSearchSeconds * samplesPerSecond),
      m_base(Radians(std::array{air::kSirenBaseHertz}, samplesPerSecond), m_block.Size()),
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
    for (std::size_t k = 0; k < air::kSirenKinds.size(); ++k) {
        const double power = Strongest(upper.data() + k * kOffsets);
        if (power >= bestPower) {
            best = static_cast<int>(k);
            bestPower = power;
        }
    }
    return best;
}

void DoubleToneDetector::Feed(std::span<const float> samples) {
    m_samples.Append(samples);
    while (m_nextBlock + static_cast<std::int64_t>(m_block.Size()) <= m_samples.End()) {
        AddLabel(Classify(m_samples.Slice(m_nextBlock, m_block.Size())));
        if (m_plots && m_run && m_run->lastBlock == m_blocks - 1) AddSpectrum();
        m_nextBlock += static_cast<std::int64_t>(m_hopSamples);
    }
    if (m_run && !m_run->fit) MeasureStart(false);
    Forget();
}

void DoubleToneDetector::AddLabel(int kind) {
    const std::int64_t block = m_blocks++;
    if (m_run && (kind != kNoKind && kind != m_run->kind)) CloseRun();
    if (m_run && block - m_run->lastBlock - 1 > kMaxGapBlocks) CloseRun();
    if (kind == kNoKind) return;
    if (m_run) {
        m_run->lastBlock = block;
    } else {
        m_run = Run{kind, block, block, std::nullopt, {}, {}, {}, 0};
    }
}

void DoubleToneDetector::AddSpectrum() {
    const air::SirenKind& kind = air::kSirenKinds[static_cast<std::size_t>(m_run->kind)];
    const std::span<const float> weighted = m_block.Weighted();
    auto add = [&](double firstHertz, std::size_t count, std::vector<double>& power) {
        power.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const double hertz =
                firstHertz + static_cast<double>(k) * messages::kSirenSpectrumStepHertz;
            const std::complex<double> turn =
                std::polar(1.0, -2.0 * std::numbers::pi * hertz / m_samplesPerSecond);
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (const float sample : weighted) {
                sum += phasor * static_cast<double>(sample);
                phasor *= turn;
            }
            power[k] += std::norm(sum);
        }
    };
    add(PlotFirstHertz(air::kSirenBaseHertz, air::kSirenBaseToleranceHertz),
        PlotPoints(air::kSirenBaseToleranceHertz), m_run->basePower);
    add(PlotFirstHertz(kind.upperHertz, kind.upperToleranceHertz),
        PlotPoints(kind.upperToleranceHertz), m_run->upperPower);
    ++m_run->spectra;
}

double DoubleToneDetector::StartGuess() const {
    return static_cast<double>(m_run->firstBlock * static_cast<std::int64_t>(m_hopSamples)) +
           0.5 * static_cast<double>(m_block.Size());
}

double DoubleToneDetector::EndGuess() const {
    return static_cast<double>(m_run->lastBlock * static_cast<std::int64_t>(m_hopSamples)) +
           0.5 * static_cast<double>(m_block.Size());
}

void DoubleToneDetector::MeasureStart(bool ended) {
    const double start = StartGuess();
    const double delay = kFitDelaySeconds * m_samplesPerSecond;
    double fitFirst = start + delay;
    double fitLast = fitFirst + kFitSeconds * m_samplesPerSecond;
    if (ended) {
        // A double tone shorter than that: fitted over what it has, clear of its edges.
        const double end = EndGuess();
        fitLast = std::min(fitLast, end - delay);
        if (fitLast - fitFirst < delay) {
            fitFirst = start;
            fitLast = end;
        }
    } else if (static_cast<double>(m_samples.End()) < fitLast) {
        return;
    }
    const air::SirenKind& kind = air::kSirenKinds[static_cast<std::size_t>(m_run->kind)];
    m_run->fit = FitDoubleTone(m_samples, m_samplesPerSecond, kind, fitFirst, fitLast);
    m_run->start =
        FindDoubleToneEdge(m_samples, m_samplesPerSecond, *m_run->fit, start - m_edgeSearchSamples,
                           start + m_edgeSearchSamples, start, true);
}

void DoubleToneDetector::CloseRun() {
    // Each edge is found within its search around its guess: a run too short to be reported
    // with both at the far ends of their searches is not measured at all (noise and speech
    // bring many such runs, and finding the edges is most of the detector's work).
    const double longest =
        EndGuess() + m_edgeSearchSamples - std::max(0.0, StartGuess() - m_edgeSearchSamples);
    if (longest < kMinReportSeconds * m_samplesPerSecond) {
        m_run.reset();
        return;
    }
    if (!m_run->fit) MeasureStart(true);
    const double end = EndGuess();
    const DoubleToneEdge endEdge = FindDoubleToneEdge(
        m_samples, m_samplesPerSecond, *m_run->fit, end - m_edgeSearchSamples,
        std::min(end + m_edgeSearchSamples, static_cast<double>(m_samples.End())), end, false);
    const double start = std::max(0.0, m_run->start.position);
    const double duration = (endEdge.position - start) / m_samplesPerSecond;
    if (duration >= kMinReportSeconds) {
        messages::SirenTone tone;
        tone.startSeconds = start / m_samplesPerSecond;
        tone.durationSeconds = duration;
        tone.startUncertaintySeconds = m_run->start.uncertainty / m_samplesPerSecond;
        tone.durationUncertaintySeconds =
            std::hypot(m_run->start.uncertainty, endEdge.uncertainty) / m_samplesPerSecond;
        tone.kind = &air::kSirenKinds[static_cast<std::size_t>(m_run->kind)];
        tone.base = m_run->fit->base;
        tone.upper = m_run->fit->upper;
        if (m_run->spectra > 0) {
            // A sine of amplitude a on a bin gives |X| = a/2 sum w.
            const double scale = 2.0 / m_block.WindowSum();
            auto levels = [&](const std::vector<double>& power) {
                std::vector<float> dbfs;
                for (const double p : power) {
                    dbfs.push_back(static_cast<float>(
                        20.0 * std::log10(std::max(scale * std::sqrt(p / m_run->spectra), 1e-9))));
                }
                return dbfs;
            };
            tone.plots = {PlotFirstHertz(air::kSirenBaseHertz, air::kSirenBaseToleranceHertz),
                          levels(m_run->basePower),
                          PlotFirstHertz(tone.kind->upperHertz, tone.kind->upperToleranceHertz),
                          levels(m_run->upperPower)};
        }
        m_done.emplace_back(std::move(tone));
    }
    m_run.reset();
}

// The samples are kept from where the run's start is looked for until the run has been
// fitted, then from where its end may still be looked for.
void DoubleToneDetector::Forget() {
    const auto margin =
        static_cast<std::int64_t>(m_edgeSearchSamples) + static_cast<std::int64_t>(m_block.Size());
    std::int64_t keep = m_nextBlock;
    if (m_run) {
        const std::int64_t block = m_run->fit ? m_run->lastBlock : m_run->firstBlock;
        keep = std::min(keep, block * static_cast<std::int64_t>(m_hopSamples));
    }
    m_samples.DropBefore(keep - margin);
}

void DoubleToneDetector::Finish() {
    if (m_run) CloseRun();
}

void DoubleToneDetector::TakeMessages(std::vector<messages::DecodedMessage>& messages) {
    messages.insert(messages.end(), m_done.begin(), m_done.end());
    m_done.clear();
}

// A running double tone starts no earlier than its first block's edge search. Without one,
// a double tone found later begins at the earliest in the blocks not yet classified, which
// reach about 100 ms back; holding every other family's message back for them would delay
// each by as much. A message that began there would share the channel with the double tone
// (which is reported only after a second of it): so without a run, everything up to now is
// settled.
double DoubleToneDetector::SettledSeconds() const {
    if (!m_run) return static_cast<double>(m_samples.End()) / m_samplesPerSecond;
    return BlockStartSeconds(m_run->firstBlock) - kEdgeSearchSeconds;
}

double DoubleToneDetector::BlockStartSeconds(std::int64_t block) const {
    return static_cast<double>(block) * static_cast<double>(m_hopSamples) / m_samplesPerSecond;
}

}  // namespace quorvel::receive::tones
