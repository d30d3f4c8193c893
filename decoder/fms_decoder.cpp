#include "fms_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "bit_clock.h"
#include "check_value.h"
#include "fms_message_assembly.h"
#include "fsk_discriminator.h"

namespace {

constexpr int kFrameBits = 4 * static_cast<int>(kFrameCells);
// The preamble is twelve 1 bits and the synchronisation bits 0 0 0 1 1 0 1 0. The search
// matches the last eight 1 bits and the synchronisation: the first bits of a transmission
// are often lost while a receiver opens its squelch.
constexpr std::array<int, 16> kSyncPattern = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0};
constexpr int kPreambleOnesMatched = 8;
constexpr int kPreambleOnesBefore = 12 - kPreambleOnesMatched;
// Of the eight 1 bits matched, this many must read 1; every synchronisation bit must be right.
constexpr int kMinPreambleOnes = 6;
// Mean soft value along the pattern from which a position is examined closely; a clean
// signal gives about 0.42, pure noise about 0 with a spread of 0.08.
constexpr float kSyncScoreThreshold = 0.12f;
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
    for (std::size_t k = 0; k < kSyncPattern.size(); ++k) {
        const float value = ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit);
        score += kSyncPattern[k] ? value : -value;
    }
    return score / static_cast<float>(kSyncPattern.size());
}

bool PatternBitsMatch(const FskSoftSignal& signal, double firstCentre) {
    int preambleOnes = 0;
    for (std::size_t k = 0; k < kSyncPattern.size(); ++k) {
        const bool one =
            ValueAt(signal.soft, firstCentre + static_cast<double>(k) * signal.samplesPerBit) > 0.0f;
        if (k < kPreambleOnesMatched) {
            preambleOnes += one ? 1 : 0;
        } else if (one != (kSyncPattern[k] == 1)) {
            return false;
        }
    }
    return preambleOnes >= kMinPreambleOnes;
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
    std::array<double, kSyncPattern.size()> patternCentres{};
    for (std::size_t k = 0; k < patternCentres.size(); ++k) {
        patternCentres[k] = patternCentre + static_cast<double>(k) * bit;
    }
    const double preambleLevel = MeanLevel(signal, patternCentres, 0, patternCentres.size() - 1);
    transmission.startSeconds =
        std::max(0.0, patternCentre - (kPreambleOnesBefore + 0.5) * bit) /
        (signal.samplesPerBit * kFmsBitsPerSecond);

    BitClock clock(patternCentre + static_cast<double>(kSyncPattern.size()) * bit, bit);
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
    const double bit = signal.samplesPerBit;
    const double patternSpan = static_cast<double>(kSyncPattern.size()) * bit;
    const double last = static_cast<double>(signal.soft.size()) - patternSpan;

    double position = 0.0;
    while (position < last) {
        if (PatternScore(signal, position) < kSyncScoreThreshold) {
            position += 1.0;
            continue;
        }
        // The score peaks within one bit of where it first crosses the threshold: find the
        // best whole sample, then the best eighth of a sample around it.
        double best = position;
        float bestScore = -1.0f;
        for (double candidate = position; candidate <= position + bit; candidate += 1.0) {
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
        if (!PatternBitsMatch(signal, best)) {
            position = coarse + 1.0;
            continue;
        }
        HeardTransmission transmission;
        const double end = ReadTransmission(signal, best, transmission);
        if (transmission.frames.empty()) {
            position = best + patternSpan;
            continue;
        }
        for (FmsMessage& message : AssembleFmsMessages(transmission)) messages.push_back(message);
        position = std::max(end, best + patternSpan);
    }
    return messages;
}
