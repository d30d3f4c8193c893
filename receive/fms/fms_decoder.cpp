#include "receive/fms/fms_decoder.h"

#include <algorithm>
#include <cmath>

#include "receive/fms/fsk_block_detector.h"
#include "receive/fms/pattern_score_peaks.h"
#include "receive/fms/preamble_pattern.h"

namespace quorvel::receive::fms {

namespace {

// Candidates for a start are positions where the soft bits follow the preamble's pattern
// (mean soft value along it, a clean signal giving about 0.42) with at most two wrong bits,
// at most one of them in the synchronisation. Such a pattern turns up in noise several times
// a minute, and each chance start would read a frame whose check value holds with a chance of
// 1 in 256; so a start also needs the waveform of the preamble to match clearly (the limits
// in preamble_pattern.h).
constexpr float kSyncScoreThreshold = 0.15f;
constexpr double kPeakReachBits = 3.0;
// Fine search for the pattern's position, in fractions of a sample.
constexpr double kFineStep = 0.125;
constexpr int kShiftBits = static_cast<int>(kStartShiftBits);
// Covers the rounding of positions worked out in other ways.
constexpr double kSpreadMargin = 1e-6;
// A start found at a peak may move two bits either way (the waveform match) and the preamble
// spans twenty bits; so a candidate is looked at once this much signal lies beyond it.
constexpr double kLookaheadBits = 24.0;
// How far before the next candidate the window reaches back: the peak's reach, the shift of
// the waveform match and the half bit before a bit centre, and then what the blocks that read
// the preamble's first bits reach back.
constexpr double kLookbackBits = 4.0 + FskBlockDetector::kReachBackBits;
constexpr double kMarginSamples = 8.0;

// Silence ahead of the stream, so that a transmission cut at its start is found like one
// that starts after silence: the missing bits, the waveform match's shifts and a margin.
constexpr double kLeadInBits = kLateStartBit + 4.0;

// The best waveform match for a start whose first bit centre the soft bits put at
// `firstCentre`, a sample or two either way.
double PreambleMatch(const PreambleCorrelator& correlator, const stages::SampleWindow& samples,
                     double firstCentre, double samplesPerBit, std::size_t firstBit) {
    double best = 0.0;
    for (int shift = -2; shift <= 2; ++shift) {
        best = std::max(
            best, correlator.Match(samples, firstCentre - 0.5 * samplesPerBit + shift, firstBit));
    }
    return best;
}

// In strong noise the pattern may also fit a bit or two early or late; the waveform of the
// preamble tells them apart better than the bits do. The start among those five with the
// best match, and the match.
struct StartMatch {
    double start;
    double match;
};
StartMatch BestShift(const PreambleCorrelator& correlator, const stages::SampleWindow& samples,
                     double best, double samplesPerBit, std::size_t firstBit) {
    StartMatch found{best, 0.0};
    for (int shiftBits = -kShiftBits; shiftBits <= kShiftBits; ++shiftBits) {
        const double start = best + shiftBits * samplesPerBit;
        const double match = PreambleMatch(correlator, samples, start, samplesPerBit, firstBit);
        if (match > found.match) found = {start, match};
    }
    return found;
}

}  // namespace

FmsDecoder::FmsDecoder(double samplesPerSecond, bool measure, bool plots)
    : m_samplesPerSecond(samplesPerSecond),
      m_measure(measure || plots),
      m_plots(plots),
      m_discriminator(samplesPerSecond),
      m_correlator(m_discriminator.SamplesPerBit()),
      m_patternFilter(m_discriminator.SamplesPerBit()),
      m_reach(std::lround(kPeakReachBits * m_discriminator.SamplesPerBit())),
      m_leadIn(
          static_cast<std::size_t>(std::lround(kLeadInBits * m_discriminator.SamplesPerBit()))) {
    m_signal.samplesPerBit = m_discriminator.SamplesPerBit();
    Feed(std::vector<float>(m_leadIn, 0.0f));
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

void FmsDecoder::TakeMessages(std::vector<messages::DecodedMessage>& messages) {
    messages.insert(messages.end(), m_messages.begin(), m_messages.end());
    m_messages.clear();
}

double FmsDecoder::SettledSeconds() const {
    const double bit = m_signal.samplesPerBit;
    // A start taken at the next candidate may lie up to two and a half bits before it.
    double first = static_cast<double>(m_next) - 3.0 * bit - kMarginSamples;
    if (m_reader) first = std::min(first, m_reader->PatternCentre() - 0.5 * bit);
    return std::max(0.0, first / m_samplesPerSecond - LeadInSeconds());
}

double FmsDecoder::LeadInSeconds() const {
    return static_cast<double>(m_leadIn) / m_samplesPerSecond;
}

std::size_t FmsDecoder::WindowSamples() const {
    return std::max(
        {m_samples.Held(), m_signal.soft.Held(), m_signal.level.Held(), m_scores.Held()});
}

void FmsDecoder::ScorePattern() {
    const auto span = static_cast<std::int64_t>(m_patternFilter.Span());
    const std::int64_t first = m_scores.End();
    if (first + span <= m_signal.soft.End()) {
        const auto count = static_cast<std::size_t>(m_signal.soft.End() - span + 1 - first);
        m_newScores.resize(count);
        m_patternFilter.Apply(m_signal.soft.Slice(first, count + m_patternFilter.Span() - 1).data(),
                              m_newScores);
        m_scores.Append(m_newScores);
    }
    // The last scores reach past the end of the input, which reads as silence.
    if (!m_ended) return;
    while (m_scores.End() < m_signal.soft.End()) {
        m_scores.Append(PatternScore(m_signal, static_cast<double>(m_scores.End())));
    }
}

std::int64_t FmsDecoder::NextCandidate(std::int64_t from, std::int64_t limit) const {
    from = std::max(from, static_cast<std::int64_t>(std::ceil(m_resume)));
    if (from >= limit) return limit;
    const auto count = static_cast<std::size_t>(limit - from);
    return from + static_cast<std::int64_t>(
                      NextPeakCandidate(m_scores.Slice(from, count), m_scores.At(from - 1),
                                        m_scores.At(limit), kSyncScoreThreshold));
}

bool FmsDecoder::StartsTransmission(std::int64_t n) {
    if (!IsScorePeak(m_scores, n, m_reach)) return false;
    const double bit = m_signal.samplesPerBit;
    // The start is looked for within a sample of the peak and two bits either way of it.
    if (!PatternMayMatchNear(m_signal, static_cast<double>(n), 1.0 + kSpreadMargin)) return false;
    // The best eighth of a sample around the peak.
    double best = static_cast<double>(n);
    float bestScore = m_scores.At(n);
    for (double candidate = best - 1.0; candidate <= static_cast<double>(n) + 1.0;
         candidate += kFineStep) {
        const float score = PatternScore(m_signal, candidate);
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    // The start is taken from these five, and its bits must follow the pattern.
    bool anyBitsMatch = false;
    for (int shiftBits = -kShiftBits; shiftBits <= kShiftBits && !anyBitsMatch; ++shiftBits) {
        anyBitsMatch = PatternBitsMatch(m_signal, best + shiftBits * bit, kWholePattern) ||
                       PatternBitsMatch(m_signal, best + shiftBits * bit, kLatePattern);
    }
    if (!anyBitsMatch) return false;
    for (const PatternLimits& limits : {kWholePattern, kLatePattern}) {
        const StartMatch found = BestShift(m_correlator, m_samples, best, bit, limits.firstBit);
        if (found.match >= limits.minMatch && PatternBitsMatch(m_signal, found.start, limits)) {
            m_reader.emplace(m_signal, found.start, limits.firstBit, !m_measure);
            return true;
        }
    }
    return false;
}

void FmsDecoder::Advance() {
    ScorePattern();
    const auto lookahead =
        static_cast<std::int64_t>(std::ceil(kLookaheadBits * m_signal.samplesPerBit));
    for (;;) {
        if (m_reader) {
            if (!m_reader->Advance(m_signal, m_samples, m_ended)) break;
            const HeardTransmission& transmission = m_reader->Transmission();
            if (!transmission.frames.empty()) {
                const messages::FmsMeasurement measurement =
                    m_measure ? MeasureFmsTransmission(m_samples, m_signal, m_samplesPerSecond,
                                                       m_reader->Span())
                              : messages::FmsMeasurement{};
                const messages::FmsPlotData plots =
                    m_plots ? PlotFmsTransmission(m_samples, m_signal, m_samplesPerSecond,
                                                  m_reader->Span())
                            : messages::FmsPlotData{};
                for (messages::FmsMessage& message : AssembleFmsMessages(transmission)) {
                    message.startSeconds = std::max(0.0, message.startSeconds - LeadInSeconds());
                    message.measurement = measurement;
                    message.plots = plots;
                    m_messages.emplace_back(message);
                }
                const double patternSpan =
                    static_cast<double>(air::kFmsPreambleBits.size()) * m_signal.samplesPerBit;
                m_resume = std::max(m_reader->End(), m_reader->PatternCentre() + patternSpan);
            }
            m_reader.reset();
            continue;
        }
        // A candidate needs the peak's reach and the lookahead in hand, until the input ends.
        const std::int64_t limit =
            m_ended ? m_scores.End()
                    : std::min(m_scores.End() - m_reach, m_signal.soft.End() - lookahead);
        const std::int64_t n = NextCandidate(m_next, limit);
        m_next = n;
        if (n >= limit) break;
        ++m_next;
        StartsTransmission(n);
    }
    Forget();
}

void FmsDecoder::Forget() {
    double keep = static_cast<double>(m_next);
    if (m_reader) keep = std::min(keep, m_reader->PatternCentre() - m_signal.samplesPerBit);
    const auto first = static_cast<std::int64_t>(
        std::floor(keep - kLookbackBits * m_signal.samplesPerBit - kMarginSamples));
    m_samples.DropBefore(first);
    m_signal.soft.DropBefore(first);
    m_signal.level.DropBefore(first);
    m_scores.DropBefore(first);
}

}  // namespace quorvel::receive::fms
