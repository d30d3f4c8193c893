#include "fms_decoder.h"

#include <algorithm>
#include <cmath>

#include "whole_recording.h"

namespace {

// Candidates for a start are positions where the soft bits follow the preamble's pattern
// (mean soft value along it, a clean signal giving about 0.42) with at most two wrong bits,
// at most one of them in the synchronisation. Such a pattern turns up in noise several times
// a minute, and each chance start would read a frame whose check value holds with a chance of
// 1 in 256; so a start also needs the waveform of the whole preamble to match clearly: noise
// alone reaches a correlation of about 0.25 at the lowest rate, a signal 0.4 at an SNR of -7 dB.
constexpr float kSyncScoreThreshold = 0.15f;
constexpr int kMaxPatternErrors = 2;
constexpr int kMaxSyncErrors = 1;
constexpr double kMinPreambleMatch = 0.4;
constexpr double kPeakReachBits = 3.0;
// Fine search for the pattern's position, in fractions of a sample.
constexpr double kFineStep = 0.125;
// A start found at a peak may move two bits either way (the waveform match) and the preamble
// spans twenty bits; so a candidate is looked at once this much signal lies beyond it.
constexpr double kLookaheadBits = 24.0;
// How far before the next candidate the window reaches back: the peak's reach, the shift of
// the waveform match and the half bit before a bit centre.
constexpr double kLookbackBits = 4.0;
constexpr double kMarginSamples = 8.0;

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    float score = 0.0f;
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const float value = signal.soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit);
        score += kFmsPreambleBits[k] ? value : -value;
    }
    return score / static_cast<float>(kFmsPreambleBits.size());
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre) {
    int errors = 0, syncErrors = 0;
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const bool one = signal.soft.ValueAt(firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
        if (one != (kFmsPreambleBits[k] == 1)) {
            ++errors;
            if (k >= kFmsBitSyncOnes) ++syncErrors;
        }
    }
    return errors <= kMaxPatternErrors && syncErrors <= kMaxSyncErrors;
}

// The best waveform match for a start whose first bit centre the soft bits put at
// `firstCentre`, a sample or two either way.
double PreambleMatch(const PreambleCorrelator& correlator, const SampleWindow& samples, double firstCentre,
                     double samplesPerBit) {
    double best = 0.0;
    for (int shift = -2; shift <= 2; ++shift) {
        best = std::max(best, correlator.Match(samples, firstCentre - 0.5 * samplesPerBit + shift));
    }
    return best;
}

// True when scores at n is the largest within `reach` samples either way (the first of equals).
bool IsPeak(const SampleWindow& scores, std::int64_t n, std::int64_t reach) {
    const std::int64_t first = std::max<std::int64_t>(n - reach, 0);
    const std::int64_t last = std::min(scores.End() - 1, n + reach);
    const float score = scores.At(n);
    for (std::int64_t i = first; i <= last; ++i) {
        const float other = scores.At(i);
        if (other > score || (other == score && i < n)) return false;
    }
    return true;
}

}  // namespace

FmsDecoder::FmsDecoder(double samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond),
      m_discriminator(samplesPerSecond),
      m_correlator(m_discriminator.SamplesPerBit()),
      m_reach(std::lround(kPeakReachBits * m_discriminator.SamplesPerBit())) {
    m_signal.samplesPerBit = m_discriminator.SamplesPerBit();
}

void FmsDecoder::Feed(std::span<const float> samples) {
    m_samples.Append(samples);
    m_discriminator.Feed(samples, m_signal);
    Advance();
}

void FmsDecoder::Finish() {
    if (m_ended) return;
    m_discriminator.Finish(m_signal);
    m_ended = true;
    Advance();
}

void FmsDecoder::TakeMessages(std::vector<DecodedMessage>& messages) {
    messages.insert(messages.end(), m_messages.begin(), m_messages.end());
    m_messages.clear();
}

double FmsDecoder::SettledSeconds() const {
    const double bit = m_signal.samplesPerBit;
    // A start taken at the next candidate may lie up to two and a half bits before it.
    double first = static_cast<double>(m_next) - 3.0 * bit - kMarginSamples;
    if (m_reader) first = std::min(first, m_reader->PatternCentre() - 0.5 * bit);
    return std::max(0.0, first) / m_samplesPerSecond;
}

std::size_t FmsDecoder::WindowSamples() const {
    return std::max({m_samples.Held(), m_signal.soft.Held(), m_signal.level.Held(), m_scores.Held()});
}

void FmsDecoder::ScorePattern() {
    // A score reads the soft bits up to the last preamble bit's centre and the value after it.
    const double span = static_cast<double>(kFmsPreambleBits.size() - 1) * m_signal.samplesPerBit + 2.0;
    while (m_scores.End() < m_signal.soft.End() &&
           (m_ended || static_cast<double>(m_scores.End()) + span < static_cast<double>(m_signal.soft.End()))) {
        m_scores.Append(PatternScore(m_signal, static_cast<double>(m_scores.End())));
    }
}

bool FmsDecoder::StartsTransmission(std::int64_t n) {
    if (static_cast<double>(n) < m_resume || m_scores.At(n) < kSyncScoreThreshold || !IsPeak(m_scores, n, m_reach)) {
        return false;
    }
    const double bit = m_signal.samplesPerBit;
    // The best eighth of a sample around the peak.
    double best = static_cast<double>(n);
    float bestScore = m_scores.At(n);
    for (double candidate = best - 1.0; candidate <= static_cast<double>(n) + 1.0; candidate += kFineStep) {
        const float score = PatternScore(m_signal, candidate);
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // In strong noise the pattern may also fit a bit or two early or late; the waveform of
    // the whole preamble tells them apart better than the bits do.
    double bestMatch = 0.0;
    double start = best;
    for (int shiftBits = -2; shiftBits <= 2; ++shiftBits) {
        const double shift = shiftBits * bit;
        const double match = PreambleMatch(m_correlator, m_samples, best + shift, bit);
        if (match > bestMatch) {
            bestMatch = match;
            start = best + shift;
        }
    }
    if (!PatternBitsMatch(m_signal, start) || bestMatch < kMinPreambleMatch) return false;
    m_reader = std::make_unique<FmsTransmissionReader>(m_signal, start);
    return true;
}

void FmsDecoder::Advance() {
    ScorePattern();
    const auto lookahead = static_cast<std::int64_t>(std::ceil(kLookaheadBits * m_signal.samplesPerBit));
    for (;;) {
        if (m_reader) {
            if (!m_reader->Advance(m_signal, m_ended)) break;
            const HeardTransmission& transmission = m_reader->Transmission();
            if (!transmission.frames.empty()) {
                for (FmsMessage& message : AssembleFmsMessages(transmission)) m_messages.emplace_back(message);
                const double patternSpan = static_cast<double>(kFmsPreambleBits.size()) * m_signal.samplesPerBit;
                m_resume = std::max(m_reader->End(), m_reader->PatternCentre() + patternSpan);
            }
            m_reader.reset();
            continue;
        }
        const std::int64_t n = m_next;
        if (n >= m_scores.End()) break;
        if (!m_ended && (n + m_reach >= m_scores.End() || n + lookahead >= m_signal.soft.End())) break;
        ++m_next;
        StartsTransmission(n);
    }
    Forget();
}

void FmsDecoder::Forget() {
    double keep = static_cast<double>(m_next);
    if (m_reader) keep = std::min(keep, m_reader->PatternCentre() - m_signal.samplesPerBit);
    const auto first = static_cast<std::int64_t>(std::floor(keep - kLookbackBits * m_signal.samplesPerBit - kMarginSamples));
    m_samples.DropBefore(first);
    m_signal.soft.DropBefore(first);
    m_signal.level.DropBefore(first);
    m_scores.DropBefore(first);
}

std::vector<FmsMessage> DecodeFms(const DecoderAudio& audio) {
    if (audio.samplesPerSecond <= 0.0) return {};
    FmsDecoder decoder(audio.samplesPerSecond);
    return DecodeWholeRecording<FmsMessage>(decoder, audio);
}
