#include "fms_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "bit_clock.h"
#include "check_value.h"
#include "fms_message_assembly.h"
#include "fsk_discriminator.h"
#include "preamble_correlator.h"

namespace {

constexpr int kFrameBits = 4 * static_cast<int>(kFrameCells);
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
constexpr double kPeakSearchBits = 3.0;
// Fine search for the pattern's position, in fractions of a sample.
constexpr double kFineStep = 0.125;
// A frame counts as heard when its in-band level is at least this part of the preamble's;
// a frame cut to silence falls far below it even in strong noise.
constexpr double kPresentLevel = 0.4;
constexpr double kSilentLevel = 0.3;
constexpr int kMaxTransmissionFrames = kMaxFrames;
// The follow-up: cells 0 to 2 (bits 0 to 11) sound, cells 3 to 11 are silent.
constexpr int kFollowUpAudibleBits = 12;

float PatternScore(const FskSoftSignal& signal, double firstCentre) {
    float score = 0.0f;
    for (std::size_t k = 0; k < kPreambleBits.size(); ++k) {
        const float value = ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit);
        score += kPreambleBits[k] ? value : -value;
    }
    return score / static_cast<float>(kPreambleBits.size());
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre) {
    int errors = 0, syncErrors = 0;
    for (std::size_t k = 0; k < kPreambleBits.size(); ++k) {
        const bool one =
            ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
        if (one != (kPreambleBits[k] == 1)) {
            ++errors;
            if (k >= kPreambleOnes) ++syncErrors;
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

HeardFrame FrameFromBits(std::span<const float> softBits) {
    HeardFrame frame;
    for (int bit = 0; bit < kFrameBits; ++bit) {
        if (softBits[static_cast<std::size_t>(bit)] > 0.0f) {
            frame.nibbles[static_cast<std::size_t>(bit / 4)] |= static_cast<std::uint8_t>(1u << (bit % 4));
        }
    }
    const std::uint8_t check = ComputeCheckValue(frame.nibbles);
    frame.checkValid = frame.nibbles[10] == (check >> 4) && frame.nibbles[11] == (check & 0xF);
    return frame;
}

// Reads frames behind the synchronisation bits until the signal ends, the chain is complete or
// a frame can belong to nothing before it. Returns the sample position after the last frame
// taken.
double ReadTransmission(const FskSoftSignal& signal, double patternCentre,
                        HeardTransmission& transmission) {
    const double bit = signal.samplesPerBit;
    std::array<double, kPreambleBits.size()> patternCentres{};
    for (std::size_t k = 0; k < patternCentres.size(); ++k) {
        patternCentres[k] = patternCentre + static_cast<double>(k) * bit;
    }
    const double preambleLevel = MeanLevel(signal, patternCentres, 0, patternCentres.size() - 1);
    transmission.startSeconds =
        std::max(0.0, patternCentre - 0.5 * bit) /
        (signal.samplesPerBit * kFmsBitsPerSecond);

    BitClock clock(patternCentre + static_cast<double>(kPreambleBits.size()) * bit, bit);
    double end = clock.Centre() - 0.5 * bit;
    std::array<float, kFrameBits> softBits{};
    std::array<double, kFrameBits> centres{};
    for (int index = 0; index < kMaxTransmissionFrames; ++index) {
        for (std::size_t i = 0; i < softBits.size(); ++i) {
            centres[i] = clock.Centre();
            softBits[i] = clock.NextBit(signal.soft);
        }
        // The first and last bit of a stretch are skipped: the correlators smear its edges.
        const double wholeLevel = MeanLevel(signal, centres, 1, kFrameBits - 2) / preambleLevel;
        if (index == 1) {
            const double audible = MeanLevel(signal, centres, 1, kFollowUpAudibleBits - 2) / preambleLevel;
            const double cut = MeanLevel(signal, centres, kFollowUpAudibleBits + 1, kFrameBits - 2) /
                               preambleLevel;
            if (audible >= kPresentLevel && cut < kSilentLevel) {
                const HeardFrame partial = FrameFromBits(softBits);
                transmission.followUpCut = true;
                std::copy_n(partial.nibbles.begin(), 3, transmission.followUpCells.begin());
                return centres[kFollowUpAudibleBits] - 0.5 * bit;
            }
        }
        if (wholeLevel < kPresentLevel) break;
        const HeardFrame frame = FrameFromBits(softBits);
        const bool chain = !transmission.frames.empty() &&
                           (IsShortTextHeader(transmission.frames[0]) ||
                            (transmission.frames.size() >= 2 && IsTextFrame(transmission.frames[1])));
        if (index > 0 && !frame.checkValid && !chain) break;
        transmission.frames.push_back(frame);
        end = clock.Centre() - 0.5 * clock.SamplesPerBit();
    }
    return end;
}

}  // namespace

std::vector<FmsMessage> DecodeFms(const DecoderAudio& audio) {
    std::vector<FmsMessage> messages;
    const FskSoftSignal signal = DiscriminateFsk(audio);
    const PreambleCorrelator correlator(audio, signal.samplesPerBit);
    const double bit = signal.samplesPerBit;
    const double patternSpan = static_cast<double>(kPreambleBits.size()) * bit;
    const double last = static_cast<double>(signal.soft.size()) - patternSpan;

    double position = 0.0;
    while (position < last) {
        if (PatternScore(signal, position) < kSyncScoreThreshold) {
            position += 1.0;
            continue;
        }
        // The pattern shifted by a bit or two into the preamble still crosses the threshold,
        // so the true start is the best score within the next three bits: find the best
        // whole sample, then the best eighth of a sample around it.
        double best = position;
        float bestScore = -1.0f;
        for (double candidate = position; candidate <= position + kPeakSearchBits * bit; candidate += 1.0) {
            const float score = PatternScore(signal, candidate);
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
        const double coarse = best;
        for (double candidate = coarse - 1.0; candidate <= coarse + 1.0; candidate += kFineStep) {
            const float score = PatternScore(signal, candidate);
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
        if (!PatternBitsMatch(signal, best) || PreambleMatch(correlator, best, bit) < kMinPreambleMatch) {
            position = coarse + 1.0;
            continue;
        }
        HeardTransmission transmission;
        const double end = ReadTransmission(signal, best, transmission);
        if (transmission.frames.empty()) {
            position = coarse + 1.0;
            continue;
        }
        for (FmsMessage& message : AssembleFmsMessages(transmission)) messages.push_back(message);
        position = std::max(end, best + patternSpan);
    }
    return messages;
}
