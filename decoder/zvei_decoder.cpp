#include "zvei_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr std::size_t kCallTones = 5;
// Each tone is also looked for 0.8 % above and below, so that a sample clock off by up to
// 1 % still finds it at full strength; the nearest tones of the set lie 9 % apart.
constexpr std::array<double, 3> kFrequencyOffsets = {1.0 - 0.008, 1.0, 1.0 + 0.008};

// Hann-windowed blocks of 20 ms every 5 ms: the window's first zero lies 100 Hz from its
// centre, the spacing of the closest two tones (1060 and 1160 Hz).
constexpr double kBlockSeconds = 0.020;
constexpr double kHopSeconds = 0.005;
// A block carries a tone when the tone holds at least this share of the block's energy and
// is this many times stronger than any other tone of the set.
constexpr double kMinToneShare = 0.05;
constexpr double kMinDominance = 6.0;
// A ZVEI-1 tone lasts 70 ms; receivers accept roughly 40 to 110 ms. Runs of blocks shorter
// than two blocks are noise; runs of one tone with gaps of up to four blocks are joined.
constexpr double kMinToneSeconds = 0.040;
constexpr double kMaxToneSeconds = 0.110;
constexpr int kMinFragmentBlocks = 2;
constexpr int kMaxJoinGapBlocks = 4;
// The tones of a call follow one another directly; a longer pause ends the call.
constexpr double kMaxToneGapSeconds = 0.030;

constexpr int kNoTone = -1;

struct ToneRun {
    int tone;
    int firstBlock;
    int lastBlock;
};

// Per block, the tone it carries or kNoTone.
std::vector<int> ClassifyBlocks(const DecoderAudio& audio, int blockSamples, int hopSamples) {
    std::vector<double> window(static_cast<std::size_t>(blockSamples));
    double windowSum = 0.0, windowSquares = 0.0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                         static_cast<double>(blockSamples));
        windowSum += window[i];
        windowSquares += window[i] * window[i];
    }
    // A pure tone on a bin gives |X|^2 = (a/2 sum w)^2 against a block energy a^2/2 sum w^2.
    const double shareScale = 2.0 * windowSquares / (windowSum * windowSum);

    std::array<std::array<double, kFrequencyOffsets.size()>, kToneCount> coefficients{};
    for (int tone = 0; tone < kToneCount; ++tone) {
        for (std::size_t o = 0; o < kFrequencyOffsets.size(); ++o) {
            const double hertz = kZvei1ToneHertz[static_cast<std::size_t>(tone)] * kPanelToneFrequencyFactor * kFrequencyOffsets[o];
            coefficients[static_cast<std::size_t>(tone)][o] =
                2.0 * std::cos(2.0 * std::numbers::pi * hertz / audio.samplesPerSecond);
        }
    }

    const std::size_t count = audio.samples.size();
    std::vector<int> labels;
    std::vector<double> block(window.size());
    for (std::size_t start = 0; start + window.size() <= count; start += static_cast<std::size_t>(hopSamples)) {
        double energy = 0.0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = window[i] * audio.samples[start + i];
            energy += block[i] * block[i];
        }
        std::array<double, kToneCount> power{};
        for (std::size_t tone = 0; tone < power.size(); ++tone) {
            for (const double coefficient : coefficients[tone]) {
                // Goertzel: the squared magnitude of the block's spectrum at one frequency.
                double s1 = 0.0, s2 = 0.0;
                for (const double x : block) {
                    const double s0 = x + coefficient * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                power[tone] = std::max(power[tone], s1 * s1 + s2 * s2 - coefficient * s1 * s2);
            }
        }
        const auto best = std::max_element(power.begin(), power.end());
        double other = 0.0;
        for (auto it = power.begin(); it != power.end(); ++it) {
            if (it != best) other = std::max(other, *it);
        }
        const bool carriesTone = energy > 0.0 && *best * shareScale >= kMinToneShare * energy &&
                                 *best >= kMinDominance * other;
        labels.push_back(carriesTone ? static_cast<int>(best - power.begin()) : kNoTone);
    }
    return labels;
}

// Runs of one tone: fragments dropped, then neighbours of the same tone joined across short
// gaps. Two neighbouring tones of a call always differ (the repeat tone sees to that), so
// joining never merges two tones into one.
std::vector<ToneRun> FindToneRuns(const std::vector<int>& labels) {
    std::vector<ToneRun> fragments;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        const int tone = labels[static_cast<std::size_t>(i)];
        if (tone == kNoTone) continue;
        if (!fragments.empty() && fragments.back().tone == tone && fragments.back().lastBlock == i - 1) {
            fragments.back().lastBlock = i;
        } else {
            fragments.push_back({tone, i, i});
        }
    }
    std::vector<ToneRun> runs;
    for (const ToneRun& fragment : fragments) {
        if (fragment.lastBlock - fragment.firstBlock + 1 < kMinFragmentBlocks) continue;
        if (!runs.empty() && runs.back().tone == fragment.tone &&
            fragment.firstBlock - runs.back().lastBlock - 1 <= kMaxJoinGapBlocks) {
            runs.back().lastBlock = fragment.lastBlock;
        } else {
            runs.push_back(fragment);
        }
    }
    return runs;
}

ZveiCall MakeCall(const std::vector<ToneRun>& tones, double startSeconds) {
    ZveiCall call;
    call.startSeconds = startSeconds;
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

std::vector<ZveiCall> DecodeZvei(const DecoderAudio& audio) {
    std::vector<ZveiCall> calls;
    const double rate = audio.samplesPerSecond;
    if (rate <= 0.0) return calls;
    const int blockSamples = static_cast<int>(std::lround(kBlockSeconds * rate));
    const int hopSamples = static_cast<int>(std::lround(kHopSeconds * rate));
    const double hop = hopSamples / rate;
    const double block = blockSamples / rate;

    const std::vector<ToneRun> runs = FindToneRuns(ClassifyBlocks(audio, blockSamples, hopSamples));
    std::vector<ToneRun> sequence;
    auto finishSequence = [&]() {
        if (sequence.size() == kCallTones) {
            // A block carries the tone once the tone fills about half of it, unless the tone
            // is there from the recording's first sample on.
            const int first = sequence.front().firstBlock;
            calls.push_back(MakeCall(sequence, first == 0 ? 0.0 : first * hop + 0.5 * block));
        }
        sequence.clear();
    };
    for (const ToneRun& run : runs) {
        const double seconds = (run.lastBlock - run.firstBlock) * hop + block;
        if (seconds < kMinToneSeconds) continue;
        if (seconds > kMaxToneSeconds) {
            finishSequence();
            continue;
        }
        if (!sequence.empty()) {
            const double gap = (run.firstBlock - sequence.back().lastBlock) * hop - block;
            if (gap > kMaxToneGapSeconds) finishSequence();
        }
        sequence.push_back(run);
    }
    finishSequence();
    return calls;
}
