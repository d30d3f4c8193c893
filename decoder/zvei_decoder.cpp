#include "zvei_decoder.h"

#include <algorithm>

#include "whole_recording.h"

namespace {

constexpr std::size_t kCallTones = 5;
// How long a tone dominated its blocks, against the standard's tone length (70 ms for
// ZVEI-1): between its neighbours a tone dominates for about its length, at the call's end
// about a block longer, at the very start of a recording a little shorter. 40 % to 160 %
// takes all of these for every standard, from EEA's 40 ms to CCIR's 100 ms.
constexpr double kMinToneShare = 0.4;
constexpr double kMaxToneShare = 1.6;
// The tones of a call follow one another directly; a longer pause ends the call.
constexpr double kMaxToneGapSeconds = 0.030;

ZveiCall MakeCall(const std::vector<ToneRun>& tones, double startSeconds, const FiveToneStandard& standard) {
    ZveiCall call;
    call.startSeconds = startSeconds;
    call.standard = &standard;
    char previous = '?';
    for (std::size_t i = 0; i < kCallTones; ++i) {
        const int tone = tones[i].tone;
        call.tones[i] = tone;
        const char digit = tone == kRepeatTone ? previous : static_cast<char>('0' + tone);
        call.digits.push_back(digit);
        previous = digit;
    }
    return call;
}

}  // namespace

ZveiDecoder::ZveiDecoder(double samplesPerSecond, const FiveToneStandard& standard)
    : m_standard(standard), m_classifier(samplesPerSecond, standard) {}

void ZveiDecoder::Feed(std::span<const float> samples) {
    m_samples.Append(samples);
    const auto blockSamples = static_cast<std::int64_t>(m_classifier.BlockSamples());
    const auto hopSamples = static_cast<std::int64_t>(m_classifier.HopSamples());
    while (m_nextBlock + blockSamples <= m_samples.End()) {
        m_tracker.Add(m_classifier.Classify(m_samples.Slice(m_nextBlock, m_classifier.BlockSamples())));
        m_nextBlock += hopSamples;
    }
    m_samples.DropBefore(m_nextBlock);
    TakeRuns();
}

void ZveiDecoder::Finish() {
    if (m_ended) return;
    m_ended = true;
    m_tracker.Finish();
    TakeRuns();
    FinishSequence();
}

void ZveiDecoder::TakeMessages(std::vector<DecodedMessage>& messages) {
    messages.insert(messages.end(), m_calls.begin(), m_calls.end());
    m_calls.clear();
}

double ZveiDecoder::SettledSeconds() const {
    const int first = m_sequence.empty() ? m_tracker.EarliestOpenBlock() : m_sequence.front().firstBlock;
    return BlockStartSeconds(first);
}

std::size_t ZveiDecoder::WindowSamples() const { return m_samples.Held(); }

void ZveiDecoder::TakeRuns() {
    std::vector<ToneRun> runs;
    m_tracker.TakeRuns(runs);
    for (const ToneRun& run : runs) AddRun(run);
    // The call is complete once no tone still to come could join it.
    if (!m_sequence.empty() && GapSeconds(m_tracker.EarliestOpenBlock()) > kMaxToneGapSeconds) FinishSequence();
}

void ZveiDecoder::AddRun(const ToneRun& run) {
    const double seconds = (run.lastBlock - run.firstBlock + 1) * m_classifier.HopSeconds();
    if (seconds < kMinToneShare * m_standard.toneSeconds) return;
    if (seconds > kMaxToneShare * m_standard.toneSeconds) {
        FinishSequence();
        return;
    }
    if (!m_sequence.empty() && GapSeconds(run.firstBlock) > kMaxToneGapSeconds) FinishSequence();
    m_sequence.push_back(run);
}

void ZveiDecoder::FinishSequence() {
    if (m_sequence.size() == kCallTones) {
        m_calls.emplace_back(MakeCall(m_sequence, BlockStartSeconds(m_sequence.front().firstBlock), m_standard));
    }
    m_sequence.clear();
}

// A block carries the tone once the tone fills about half of it, unless the tone is there
// from the recording's first sample on.
double ZveiDecoder::BlockStartSeconds(int block) const {
    return block == 0 ? 0.0 : block * m_classifier.HopSeconds() + 0.5 * m_classifier.BlockSeconds();
}

// The silence between the last tone of the call so far and a tone from `firstBlock` on.
double ZveiDecoder::GapSeconds(int firstBlock) const {
    return (firstBlock - m_sequence.back().lastBlock) * m_classifier.HopSeconds() - m_classifier.BlockSeconds();
}

std::vector<ZveiCall> DecodeZvei(const DecoderAudio& audio, const FiveToneStandard& standard) {
    if (audio.samplesPerSecond <= 0.0) return {};
    ZveiDecoder decoder(audio.samplesPerSecond, standard);
    return DecodeWholeRecording<ZveiCall>(decoder, audio);
}
