// The FMS receiver's fast paths held against their plain forms on random signals at the
// rates a recording may have: each must give what the plain form gives (or, for the
// pre-check, never turn down what the plain form takes), so that a shortcut that drifts off
// by a sample or a bit fails here and not only as lost sensitivity in noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "air/fms_air_format.h"
#include "receive/fms/frame_timing.h"
#include "receive/fms/fsk_discriminator.h"
#include "receive/fms/pattern_score_peaks.h"
#include "receive/fms/preamble_pattern.h"
#include "receive/fms/preamble_pattern_filter.h"

namespace quorvel {

namespace {

constexpr double kRates[] = {8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0};

std::string RateName(double samplesPerSecond) {
    return std::to_string(static_cast<int>(samplesPerSecond)) + " samples/s";
}

std::vector<float> Noise(std::mt19937& engine, std::size_t count) {
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> values(count);
    for (float& v : values) v = value(engine);
    return values;
}

receive::fms::FskSoftSignal SoftSignal(const std::vector<float>& soft, double samplesPerSecond) {
    receive::fms::FskSoftSignal signal;
    signal.soft.Append(soft);
    signal.samplesPerBit = samplesPerSecond / air::kFmsBitsPerSecond;
    return signal;
}

// Soft bits that follow the preamble from `firstCentre` on, with the bits `flipped` wrong,
// at random strength, with a share `noisy` of the samples noise, so that a bit's sign may
// turn within it; noise elsewhere.
std::vector<float> PreambleIn(std::mt19937& engine, double samplesPerBit, double firstCentre,
                              const std::vector<std::size_t>& flipped, double noisy,
                              std::size_t count) {
    std::vector<float> soft = Noise(engine, count);
    std::uniform_real_distribution<float> strength(0.05f, 0.45f);
    std::bernoulli_distribution keep(1.0 - noisy);
    for (std::size_t n = 0; n < count; ++n) {
        const double bit = std::floor((static_cast<double>(n) - firstCentre) / samplesPerBit + 0.5);
        if (bit < 0.0 || bit >= static_cast<double>(air::kFmsPreambleBits.size())) continue;
        const auto k = static_cast<std::size_t>(bit);
        const bool one = (air::kFmsPreambleBits[k] == 1) !=
                         (std::find(flipped.begin(), flipped.end(), k) != flipped.end());
        if (keep(engine)) soft[n] = one ? strength(engine) : -strength(engine);
    }
    return soft;
}

// The filter's score at each whole sample is the pattern score read there, up to the float
// rounding of its other order of additions.
TEST(FastPaths, PatternFilterScoresAsThePatternScore) {
    std::mt19937 engine(11);
    for (const double rate : kRates) {
        SCOPED_TRACE(RateName(rate));
        const double samplesPerBit = rate / air::kFmsBitsPerSecond;
        const receive::fms::PreamblePatternFilter filter(samplesPerBit);
        std::vector<float> scores(300);
        const std::vector<float> soft = Noise(engine, scores.size() + filter.Span() - 1);
        const receive::fms::FskSoftSignal signal = SoftSignal(soft, rate);
        filter.Apply(soft.data(), scores);
        for (std::size_t n = 0; n < scores.size(); ++n) {
            ASSERT_NEAR(scores[n], receive::fms::PatternScore(signal, static_cast<double>(n)),
                        2e-6f)
                << n;
        }
    }
}

// Wherever the full match takes a start that the decoder would try for a peak (within a
// sample of it, in eighths, and up to two bits either way), the pre-check lets the peak by;
// and in noise it turns most peaks down, which is what it is for.
TEST(FastPaths, PatternPreCheckNeverTurnsDownAMatch) {
    std::mt19937 engine(12);
    std::uniform_int_distribution<std::size_t> bit(0, air::kFmsPreambleBits.size() - 1);
    for (const double rate : kRates) {
        SCOPED_TRACE(RateName(rate));
        const double samplesPerBit = rate / air::kFmsBitsPerSecond;
        const double shift = static_cast<double>(receive::fms::kStartShiftBits) * samplesPerBit;
        int matched = 0;
        for (int signal = 0; signal < 60; ++signal) {
            std::vector<std::size_t> flipped(static_cast<std::size_t>(signal % 3));
            for (std::size_t& k : flipped) k = bit(engine);
            const double start = 3.0 * shift + std::uniform_real_distribution(0.0, 1.0)(engine);
            const auto count = static_cast<std::size_t>(start + 28.0 * samplesPerBit);
            const receive::fms::FskSoftSignal soft = SoftSignal(
                PreambleIn(engine, samplesPerBit, start, flipped, 0.2 * (signal % 4), count), rate);
            std::uniform_int_distribution<std::int64_t> peak(
                static_cast<std::int64_t>(start - shift) - 2,
                static_cast<std::int64_t>(start + shift) + 2);
            for (int tries = 0; tries < 12; ++tries) {
                const std::int64_t n = peak(engine);
                bool anyMatch = false;
                for (double at = static_cast<double>(n) - 1.0; at <= static_cast<double>(n) + 1.0;
                     at += 0.125) {
                    for (int bits = -static_cast<int>(receive::fms::kStartShiftBits);
                         bits <= static_cast<int>(receive::fms::kStartShiftBits); ++bits) {
                        const double centre = at + bits * samplesPerBit;
                        anyMatch = anyMatch ||
                                   receive::fms::PatternBitsMatch(soft, centre,
                                                                  receive::fms::kWholePattern) ||
                                   receive::fms::PatternBitsMatch(soft, centre,
                                                                  receive::fms::kLatePattern);
                    }
                }
                matched += anyMatch ? 1 : 0;
                if (anyMatch) {
                    ASSERT_TRUE(
                        receive::fms::PatternMayMatchNear(soft, static_cast<double>(n), 1.0 + 1e-6))
                        << "peak at " << n << ", pattern from " << start;
                }
            }
        }
        EXPECT_GT(matched, 0);

        // Random bits, as FSK noise gives them: the soft value keeps its sign over a bit.
        const std::size_t length = static_cast<std::size_t>(400.0 * samplesPerBit);
        std::vector<float> bits = Noise(engine, length);
        const double phase = std::uniform_real_distribution(0.0, samplesPerBit)(engine);
        for (std::size_t n = 1; n < length; ++n) {
            const bool sameBit = std::floor((static_cast<double>(n) + phase) / samplesPerBit) ==
                                 std::floor((static_cast<double>(n) - 1.0 + phase) / samplesPerBit);
            if (sameBit) bits[n] = std::copysign(bits[n], bits[n - 1]);
        }
        const receive::fms::FskSoftSignal noise = SoftSignal(bits, rate);
        int passed = 0, tried = 0;
        for (double n = 3.0 * shift; n + 25.0 * samplesPerBit < static_cast<double>(length);
             n += 0.7 * samplesPerBit, ++tried) {
            passed += receive::fms::PatternMayMatchNear(noise, std::round(n), 1.0) ? 1 : 0;
        }
        EXPECT_LT(passed, tried / 4) << passed << " of " << tried;
    }
}

// The pre-check's edge: a start a whole sample after the peak, whose bit reads right only
// through the sample just past the spread of the peak's positions, the samples within it all
// wrong; two other bits wrong besides, so that the start holds by that bit alone.
TEST(FastPaths, PatternPreCheckReadsTheSamplePastTheSpread) {
    for (const double rate : {8000.0, 11025.0, 22050.0, 44100.0}) {
        SCOPED_TRACE(RateName(rate));
        const double samplesPerBit = rate / air::kFmsBitsPerSecond;
        const std::int64_t peak =
            3 * static_cast<std::int64_t>(receive::fms::kStartShiftBits * samplesPerBit);
        std::size_t k = 4;
        while (std::fmod(static_cast<double>(k) * samplesPerBit, 1.0) < 0.2 || k == 15) ++k;
        ASSERT_LT(k, air::kFmsPreambleBits.size());
        const double start = static_cast<double>(peak) + 1.0;
        const auto count = static_cast<std::size_t>(start + 28.0 * samplesPerBit);
        std::vector<float> soft(count, 0.0f);
        for (std::size_t n = 0; n < count; ++n) {
            const double bit = std::floor((static_cast<double>(n) - start) / samplesPerBit + 0.5);
            if (bit < 0.0 || bit >= static_cast<double>(air::kFmsPreambleBits.size())) continue;
            const auto b = static_cast<std::size_t>(bit);
            soft[n] = ((air::kFmsPreambleBits[b] == 1) != (b == 3 || b == 15)) ? 0.3f : -0.3f;
        }
        const double centre = start + static_cast<double>(k) * samplesPerBit;
        const auto past = static_cast<std::size_t>(std::floor(centre)) + 1;
        const float sign = air::kFmsPreambleBits[k] == 1 ? 1.0f : -1.0f;
        for (std::size_t n = past - 3; n < past; ++n) soft[n] = -0.02f * sign;
        soft[past] = 0.45f * sign;
        const receive::fms::FskSoftSignal signal = SoftSignal(soft, rate);
        ASSERT_TRUE(receive::fms::PatternBitsMatch(signal, start, receive::fms::kWholePattern));
        EXPECT_TRUE(
            receive::fms::PatternMayMatchNear(signal, static_cast<double>(peak), 1.0 + 1e-6));
    }
}

// The candidates worked out side by side sum to the very values of the plain window, to the
// last bit: both builds of the receiver must choose the same timing.
TEST(FastPaths, BitTimingSideBySideAsThePlainWindow) {
    std::mt19937 engine(13);
    for (const double rate : kRates) {
        SCOPED_TRACE(RateName(rate));
        const double samplesPerBit = rate / air::kFmsBitsPerSecond;
        constexpr int kBits = 48;
        receive::stages::SampleWindow soft;
        soft.Append(Noise(engine, static_cast<std::size_t>(60.0 * samplesPerBit)));
        std::uniform_real_distribution<double> first(samplesPerBit, 4.0 * samplesPerBit);
        std::uniform_real_distribution<double> length(0.98 * samplesPerBit, 1.02 * samplesPerBit);
        std::vector<double> firsts(37), lengths(37), strengths(37);
        for (std::size_t c = 0; c < firsts.size(); ++c) {
            firsts[c] = first(engine);
            lengths[c] = length(engine);
        }
        firsts[0] = std::floor(firsts[0]);  // a centre on a sample
        receive::fms::CentreStrengths(soft.HeldStretch(), firsts, lengths, kBits, strengths);
        for (std::size_t c = 0; c < firsts.size(); ++c) {
            ASSERT_EQ(strengths[c],
                      receive::fms::CentreStrength(soft, {firsts[c], lengths[c]}, kBits))
                << c;
        }
    }
}

// The scan for candidates, run in pieces as the decoder runs it, finds every peak of the
// scores that reaches the threshold; scores on a few levels make plateaus, where the first
// of equals is the peak.
TEST(FastPaths, CandidateScanFindsEveryPeak) {
    constexpr float kThreshold = 0.15f;
    std::mt19937 engine(14);
    for (const int levels : {0, 3, 8}) {
        for (const std::int64_t reach : {1, 20, 60}) {
            SCOPED_TRACE(std::to_string(levels) + " levels, reach " + std::to_string(reach));
            std::vector<float> values = Noise(engine, 5000);
            if (levels > 0) {
                for (float& v : values)
                    v = std::round(v * static_cast<float>(levels)) / static_cast<float>(levels);
            }
            receive::stages::SampleWindow scores;
            for (const float v : values) scores.Append(v);
            std::vector<std::int64_t> peaks, found;
            for (std::int64_t n = 0; n < scores.End(); ++n) {
                if (scores.At(n) >= kThreshold && receive::fms::IsScorePeak(scores, n, reach))
                    peaks.push_back(n);
            }
            std::uniform_int_distribution<std::int64_t> piece(1, 300);
            for (std::int64_t from = 0; from < scores.End();) {
                const std::int64_t limit = std::min(scores.End(), from + piece(engine));
                const auto count = static_cast<std::size_t>(limit - from);
                const std::int64_t next =
                    from + static_cast<std::int64_t>(receive::fms::NextPeakCandidate(
                               scores.Slice(from, count), scores.At(from - 1), scores.At(limit),
                               kThreshold));
                if (next < limit && receive::fms::IsScorePeak(scores, next, reach))
                    found.push_back(next);
                from = next < limit ? next + 1 : limit;
            }
            EXPECT_EQ(found, peaks);
        }
    }
}

}  // namespace

}  // namespace quorvel
