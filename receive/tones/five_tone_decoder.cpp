#include "receive/tones/five_tone_decoder.h"

#include <algorithm>
#include <cmath>

#include "receive/tones/five_tone_measurement.h"

namespace quorvel::receive::tones {

namespace {

constexpr std::size_t kCallTones = 5;
// How long a tone dominated its blocks, against the standard's tone length (70 ms for
// ZVEI-1): between its neighbours a tone dominates for about its length, at the call's end
// about a block longer, at the very start of a recording a little shorter. 40 % to 160 %
// takes all of these for every standard, from EEA's 40 ms to CCIR's 100 ms.
constexpr double kMinToneShare = 0.4;
constexpr double kMaxToneShare = 1.6;
// How far the median of a call's tones may lie from the standard's tone length, as the log of
// their ratio: 1.35 either way, where ZVEI's 70 ms lie 1.43 below CCIR's 100 ms.
constexpr double kMaxTypicalToneMisfit = 0.300;
// The tones of a call follow one another directly; a longer pause ends the call.
constexpr double kMaxToneGapSeconds = 0.030;
// The same call again within this time of the last one's end is its repeat.
constexpr double kRepeatWithinSeconds = 1.5;

// The reading of the five set tones in a standard: the digit of each, a repeat tone resolved
// to the digit it repeats.
messages::FiveToneReading Read(const air::FiveToneStandard& standard,
                               const air::ToneDigits& tones) {
    messages::FiveToneReading reading;
    reading.standard = &standard;
    reading.tones = tones;
    char previous = '?';
    for (const std::int32_t tone : tones) {
        const char digit = tone == air::kRepeatTone ? previous : static_cast<char>('0' + tone);
        reading.digits.push_back(digit);
        previous = digit;
    }
    return reading;
}

// How far a standard's tone length lies from what was heard, as a ratio either way.
double TimingMisfit(double heardSeconds, double toneSeconds) {
    return std::fabs(std::log(heardSeconds / toneSeconds));
}

}  // namespace

FiveToneDecoder::FiveToneDecoder(double samplesPerSecond, bool measure, FiveToneSet set)
    : m_samplesPerSecond(samplesPerSecond),
      m_measure(measure),
      m_set(std::move(set)),
      m_classifier(samplesPerSecond, m_set.Hertz()) {}

// The blocks go to the tracker in pairs, so that it may leave the first of a pair unclassified
// where that cannot matter: in noise and silence every other block.
void FiveToneDecoder::Feed(std::span<const float> samples) {
    m_samples.Append(samples);
    const auto hopSamples = static_cast<std::int64_t>(m_classifier.HopSamples());
    while (HoldsBlock(m_nextBlock + hopSamples)) {
        m_tracker.AddPair([this] { return Classify(m_nextBlock); },
                          Classify(m_nextBlock + hopSamples));
        m_nextBlock += 2 * hopSamples;
    }
    TakeRuns();
    Forget();
}

bool FiveToneDecoder::HoldsBlock(std::int64_t first) const {
    return first + static_cast<std::int64_t>(m_classifier.BlockSamples()) <= m_samples.End();
}

int FiveToneDecoder::Classify(std::int64_t first) {
    return m_classifier.Classify(m_samples.Slice(first, m_classifier.BlockSamples()));
}

// The samples are kept from the first tone a call may still be measured from.
void FiveToneDecoder::Forget() {
    const auto hop = static_cast<std::int64_t>(m_classifier.HopSamples());
    std::int64_t keep = m_nextBlock;
    if (m_measure && m_sequence.size() <= kCallTones) {
        const std::int64_t first =
            m_sequence.empty() ? m_tracker.EarliestOpenBlock() : m_sequence.front().firstBlock;
        keep = std::min(keep, first * hop - static_cast<std::int64_t>(m_classifier.BlockSamples()));
    }
    m_samples.DropBefore(keep);
}

void FiveToneDecoder::Finish() {
    if (m_ended) return;
    m_ended = true;
    // A last block with no second one after it, which the pairs left over.
    if (HoldsBlock(m_nextBlock)) {
        m_tracker.AddLast([this] { return Classify(m_nextBlock); });
        m_nextBlock += static_cast<std::int64_t>(m_classifier.HopSamples());
    }
    m_tracker.Finish();
    TakeRuns();
    FinishSequence();
}

void FiveToneDecoder::TakeMessages(std::vector<messages::DecodedMessage>& messages) {
    messages.insert(messages.end(), m_calls.begin(), m_calls.end());
    m_calls.clear();
}

double FiveToneDecoder::SettledSeconds() const {
    const std::int64_t first =
        m_sequence.empty() ? m_tracker.EarliestOpenBlock() : m_sequence.front().firstBlock;
    return BlockStartSeconds(first);
}

std::size_t FiveToneDecoder::WindowSamples() const { return m_samples.Held(); }

void FiveToneDecoder::TakeRuns() {
    std::vector<ToneRun> runs;
    m_tracker.TakeRuns(runs);
    for (const ToneRun& run : runs) AddRun(run);
    // The call is complete once no tone still to come could join it.
    if (!m_sequence.empty() && GapSeconds(m_tracker.EarliestOpenBlock()) > kMaxToneGapSeconds)
        FinishSequence();
}

void FiveToneDecoder::AddRun(const ToneRun& run) {
    const double seconds =
        static_cast<double>(run.lastBlock - run.firstBlock + 1) * m_classifier.HopSeconds();
    if (seconds < kMinToneShare * m_set.ShortestToneSeconds()) return;
    if (seconds > kMaxToneShare * m_set.LongestToneSeconds()) {
        FinishSequence();
        return;
    }
    if (!m_sequence.empty() && GapSeconds(run.firstBlock) > kMaxToneGapSeconds) FinishSequence();
    m_sequence.push_back(run);
}

void FiveToneDecoder::FinishSequence() {
    if (m_sequence.size() == kCallTones) {
        std::vector<messages::FiveToneReading> readings = ReadingsThatFit();
        if (!readings.empty()) {
            messages::FiveToneCall call;
            call.startSeconds = BlockStartSeconds(m_sequence.front().firstBlock);
            call.standard = readings.front().standard;
            call.tones = readings.front().tones;
            call.digits = readings.front().digits;
            call.alsoFits.assign(readings.begin() + 1, readings.end());
            if (m_measure) call.measurement = Measure();
            m_calls.emplace_back(std::move(call));
        }
    }
    m_sequence.clear();
}

// The standards of the set that hold all five tones and whose tone length each tone's run
// fits; of these the ones whose tone length lies nearest the runs' (CCIR's 100 ms against
// EEA's 40 ms), and of those the ones that do not begin with their repeat tone, if any do.
std::vector<messages::FiveToneReading> FiveToneDecoder::ReadingsThatFit() const {
    std::array<double, kCallTones> runSeconds{};
    for (std::size_t i = 0; i < kCallTones; ++i) {
        const ToneRun& run = m_sequence[i];
        runSeconds[i] =
            static_cast<double>(run.lastBlock - run.firstBlock + 1) * m_classifier.HopSeconds();
    }
    std::array<double, kCallTones> sorted = runSeconds;
    std::sort(sorted.begin(), sorted.end());
    const double typicalSeconds = sorted[kCallTones / 2];

    std::vector<messages::FiveToneReading> readings;
    double bestMisfit = 0.0;
    for (std::size_t s = 0; s < m_set.Standards().size(); ++s) {
        const air::FiveToneStandard& standard = *m_set.Standards()[s];
        air::ToneDigits tones{};
        bool fits = true;
        for (std::size_t i = 0; i < kCallTones && fits; ++i) {
            tones[i] = m_set.ToneIn(s, m_sequence[i].tone);
            fits = tones[i] != kNoTone && runSeconds[i] >= kMinToneShare * standard.toneSeconds &&
                   runSeconds[i] <= kMaxToneShare * standard.toneSeconds;
        }
        if (!fits) continue;
        const double misfit = TimingMisfit(typicalSeconds, standard.toneSeconds);
        // The call's typical tone must be about the standard's: a ZVEI call's 70 ms tones
        // also lie within the limits of each tone of CCIR's 100 ms, and most ZVEI tones lie
        // within a few hertz of a CCIR tone.
        if (misfit > kMaxTypicalToneMisfit) continue;
        if (readings.empty() || misfit < bestMisfit - 1e-9) {
            readings.clear();
            bestMisfit = misfit;
        } else if (misfit > bestMisfit + 1e-9) {
            continue;
        }
        readings.push_back(Read(standard, tones));
    }
    const auto beginsWithRepeat = [](const messages::FiveToneReading& r) {
        return r.tones[0] == air::kRepeatTone;
    };
    if (!std::all_of(readings.begin(), readings.end(), beginsWithRepeat))
        std::erase_if(readings, beginsWithRepeat);
    return readings;
}

messages::FiveToneMeasurement FiveToneDecoder::Measure() {
    const auto hop = static_cast<double>(m_classifier.HopSamples());
    const double halfBlock = 0.5 * static_cast<double>(m_classifier.BlockSamples());
    std::array<ToneExtent, kCallTones> extents{};
    air::ToneDigits tones{};
    for (std::size_t i = 0; i < kCallTones; ++i) {
        const ToneRun& run = m_sequence[i];
        extents[i] = {static_cast<double>(m_set.Hertz()[static_cast<std::size_t>(run.tone)]),
                      static_cast<double>(run.firstBlock) * hop + halfBlock,
                      static_cast<double>(run.lastBlock) * hop + halfBlock};
        tones[i] = run.tone;
    }
    messages::FiveToneMeasurement measurement =
        MeasureFiveToneCall(m_samples, m_samplesPerSecond, extents);
    // A call sent again after its pause, as "Standard" does: the pause between the two.
    const double pause = measurement.startSeconds - m_lastCallEnd;
    if (m_lastCallTones == tones && pause < kRepeatWithinSeconds) {
        measurement.repeat = true;
        measurement.pauseSeconds = pause;
        measurement.pauseUncertaintySeconds =
            std::hypot(measurement.startUncertaintySeconds, m_lastCallEndUncertainty);
    }
    m_lastCallTones = tones;
    m_lastCallEnd = measurement.startSeconds + measurement.sequenceSeconds;
    m_lastCallEndUncertainty = measurement.endUncertaintySeconds;
    return measurement;
}

// A block carries the tone once the tone fills about half of it, unless the tone is there
// from the recording's first sample on.
double FiveToneDecoder::BlockStartSeconds(std::int64_t block) const {
    return block == 0 ? 0.0
                      : static_cast<double>(block) * m_classifier.HopSeconds() +
                            0.5 * m_classifier.BlockSeconds();
}

// The silence between the last tone of the call so far and a tone from `firstBlock` on.
double FiveToneDecoder::GapSeconds(std::int64_t firstBlock) const {
    return static_cast<double>(firstBlock - m_sequence.back().lastBlock) *
               m_classifier.HopSeconds() -
           m_classifier.BlockSeconds();
}

}  // namespace quorvel::receive::tones
