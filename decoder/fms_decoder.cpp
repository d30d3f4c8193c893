#include "fms_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "bit_reliability.h"
#include "fms_message_assembly.h"
#include "frame_timing.h"
#include "fsk_discriminator.h"
#include "preamble_correlator.h"

namespace {

constexpr int kFrameBits = static_cast<int>(kFmsBitsPerFrame);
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
// The follow-up's cells have no check value: each of their twelve bits must carry a
// log-likelihood ratio of 5 (an error chance below 1 %).
constexpr double kMinFollowUpBitLlr = 5.0;
// Fine search for the pattern's position, in fractions of a sample.
constexpr double kFineStep = 0.125;
// A frame counts as heard when its in-band level is at least this part of the preamble's;
// a frame cut to silence falls far below it even in strong noise.
constexpr double kPresentLevel = 0.4;
constexpr double kSilentLevel = 0.3;
constexpr int kMaxTransmissionFrames = kMaxFrames;
// The follow-up: cells 0 to 2 (bits 0 to 11) sound, cells 3 to 11 are silent.
constexpr int kFollowUpAudibleBits = 4 * static_cast<int>(kAudibleFollowUpCells);

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    float score = 0.0f;
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const float value = ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit);
        score += kFmsPreambleBits[k] ? value : -value;
    }
    return score / static_cast<float>(kFmsPreambleBits.size());
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre) {
    int errors = 0, syncErrors = 0;
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        const bool one =
            ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
        if (one != (kFmsPreambleBits[k] == 1)) {
            ++errors;
            if (k >= kFmsBitSyncOnes) ++syncErrors;
        }
    }
    return errors <= kMaxPatternErrors && syncErrors <= kMaxSyncErrors;
}

// The best waveform match for a start whose first bit centre the soft bits put at
// `firstCentre`, a sample or two either way.
double PreambleMatch(const PreambleCorrelator& correlator, double firstCentre, double samplesPerBit) {
    double best = 0.0;
    for (int shift = -2; shift <= 2; ++shift) {
        best = std::max(best, correlator.Match(firstCentre - 0.5 * samplesPerBit + shift));
    }
    return best;
}

double MeanLevel(const FskSoftSignal& signal, std::span<const double> centres, std::size_t first,
                 std::size_t last) {
    double sum = 0.0;
    for (std::size_t i = first; i <= last; ++i) sum += ValueAt(signal.level, centres[i]);
    return sum / static_cast<double>(last - first + 1);
}

// Reads frames behind the synchronisation bits until the signal ends, the chain is complete or
// a frame can belong to nothing before it. Returns the sample position after the last frame
// taken.
double ReadTransmission(const FskSoftSignal& signal, double patternCentre,
                        HeardTransmission& transmission) {
    const double bit = signal.samplesPerBit;
    std::array<double, kFmsPreambleBits.size()> patternCentres{};
    for (std::size_t k = 0; k < patternCentres.size(); ++k) {
        patternCentres[k] = patternCentre + static_cast<double>(k) * bit;
    }
    const double preambleLevel = MeanLevel(signal, patternCentres, 0, patternCentres.size() - 1);
    std::array<float, kFmsPreambleBits.size()> preambleSoft{};
    for (std::size_t k = 0; k < preambleSoft.size(); ++k) preambleSoft[k] = ValueAt(signal.soft, patternCentres[k]);
    const BitReliability reliability = MeasureReliability(preambleSoft);
    transmission.startSeconds =
        std::max(0.0, patternCentre - 0.5 * bit) /
        (signal.samplesPerBit * kFmsBitsPerSecond);

    BitTiming timing{patternCentre + static_cast<double>(kFmsPreambleBits.size()) * bit, bit};
    double end = timing.firstCentre - 0.5 * bit;
    std::array<float, kFrameBits> softBits{};
    std::array<double, kFrameBits> centres{};
    for (int index = 0; index < kMaxTransmissionFrames; ++index) {
        // The first frame places the line within a quarter bit and 1.5 % (beyond the 1 % of
        // real sound cards); each further frame refines it over all bits so far.
        const int bitsSoFar = kFrameBits * (index + 1);
        timing = index == 0 ? FitBitTiming(signal.soft, timing, bitsSoFar, 0.25, 0.015)
                            : FitBitTiming(signal.soft, timing, bitsSoFar, 0.1, 0.3 / bitsSoFar);
        const double frameStart = timing.firstCentre + kFrameBits * index * timing.samplesPerBit;
        for (std::size_t i = 0; i < softBits.size(); ++i) {
            centres[i] = frameStart + static_cast<double>(i) * timing.samplesPerBit;
            softBits[i] = ValueAt(signal.soft, centres[i]);
        }
        const double frameEnd = frameStart + (kFrameBits - 0.5) * timing.samplesPerBit;

        // The first and last bit of a stretch are skipped: the correlators smear its edges.
        const double wholeLevel = MeanLevel(signal, centres, 1, kFrameBits - 2) / preambleLevel;
        if (index == 1) {
            const double audible =
                MeanLevel(signal, centres, 1, kFollowUpAudibleBits - 2) / preambleLevel;
            const double cut =
                MeanLevel(signal, centres, kFollowUpAudibleBits + 1, kFrameBits - 2) / preambleLevel;
            if (audible >= kPresentLevel && cut < kSilentLevel) {
                const HeardFrame partial = FrameFromSoftBits(softBits, reliability);
                transmission.followUpCut = true;
                std::copy_n(partial.nibbles.begin(), 3, transmission.followUpCells.begin());
                transmission.followUpClear = AllBitsClear(
                    std::span(softBits).first(kFollowUpAudibleBits), reliability, kMinFollowUpBitLlr);
                return centres[kFollowUpAudibleBits] - 0.5 * bit;
            }
        }
        if (wholeLevel < kPresentLevel) break;
        const HeardFrame frame = FrameFromSoftBits(softBits, reliability);
        // Only a short text goes on behind its header: the header itself, or the first text
        // telegram when the header was lost.
        const bool chain = index == 0 || IsShortTextHeader(transmission.frames[0]) ||
                           (index == 1 ? frame.checkValid && IsTextFrame(frame)
                                       : transmission.frames[1].checkValid && IsTextFrame(transmission.frames[1]));
        if (!chain) break;
        transmission.frames.push_back(frame);
        end = frameEnd;
    }
    return end;
}

// The pattern's score at every whole sample.
std::vector<float> PatternScores(const FskSoftSignal& signal) {
    std::vector<float> scores(signal.soft.size());
    for (std::size_t n = 0; n < scores.size(); ++n) scores[n] = PatternScore(signal, static_cast<double>(n));
    return scores;
}

// True when scores[n] is the largest within `reach` samples either way (the first of equals).
bool IsPeak(const std::vector<float>& scores, std::size_t n, std::size_t reach) {
    const std::size_t first = n > reach ? n - reach : 0;
    const std::size_t last = std::min(scores.size() - 1, n + reach);
    for (std::size_t i = first; i <= last; ++i) {
        if (scores[i] > scores[n] || (scores[i] == scores[n] && i < n)) return false;
    }
    return true;
}

}  // namespace

std::vector<FmsMessage> DecodeFms(const DecoderAudio& audio) {
    std::vector<FmsMessage> messages;
    const FskSoftSignal signal = DiscriminateFsk(audio);
    const PreambleCorrelator correlator(audio, signal.samplesPerBit);
    const double bit = signal.samplesPerBit;
    const double patternSpan = static_cast<double>(kFmsPreambleBits.size()) * bit;
    const std::vector<float> scores = PatternScores(signal);
    // The pattern shifted by a few bits into the preamble still scores well, so a start is
    // taken only where the score peaks within three bits either way.
    const auto reach = static_cast<std::size_t>(std::lround(kPeakReachBits * bit));

    double resume = 0.0;
    for (std::size_t n = 0; n < scores.size(); ++n) {
        if (static_cast<double>(n) < resume || scores[n] < kSyncScoreThreshold || !IsPeak(scores, n, reach)) {
            continue;
        }
        // The best eighth of a sample around the peak.
        double best = static_cast<double>(n);
        float bestScore = scores[n];
        for (double candidate = best - 1.0; candidate <= static_cast<double>(n) + 1.0; candidate += kFineStep) {
            const float score = PatternScore(signal, candidate);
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
            const double match = PreambleMatch(correlator, best + shift, bit);
            if (match > bestMatch) {
                bestMatch = match;
                start = best + shift;
            }
        }
        if (!PatternBitsMatch(signal, start) || bestMatch < kMinPreambleMatch) continue;

        HeardTransmission transmission;
        const double end = ReadTransmission(signal, start, transmission);
        if (transmission.frames.empty()) continue;
        for (FmsMessage& message : AssembleFmsMessages(transmission)) messages.push_back(message);
        resume = std::max(end, start + patternSpan);
    }
    return messages;
}
