// The block detector against what it is for: every bit of continuous-phase FSK read right at
// the rates the stages run at and with the recorder's clock off, far fewer wrong bits than
// the single-bit correlators of the discriminator in noise, also with the 1800 Hz tone
// weakened as a radio's de-emphasis leaves it; nothing in digital silence; and the bits just
// before another transmission's phase read as well as those inside.
#include "receive/fms/fsk_block_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "air/fms_air_format.h"
#include "receive/fms/fsk_discriminator.h"

namespace quorvel {

namespace {

constexpr int kNoLastBit = std::numeric_limits<int>::max();
constexpr double kAmplitude = 0.3;

struct Keying {
    double samplesPerSecond = 11025.0;
    double clockOffset = 0.0;  // of the recorder: tones and bit rate alike
    double snrDb = 99.0;       // the tone's power over white noise in the whole band
    double spaceDb = 0.0;      // the 1800 Hz tone's level against the 1200 Hz tone's
};

struct Keyed {
    std::vector<int> bits;
    receive::stages::SampleWindow samples;
    receive::fms::BitTiming timing;  // of bit 0
};

// Random bits as one continuous-phase FSK signal, with `lead` bits of silence before them.
Keyed Key(const Keying& keying, std::size_t count, unsigned seed, std::size_t lead = 8) {
    std::mt19937 engine(seed);
    Keyed keyed;
    keyed.bits.resize(count);
    for (int& bit : keyed.bits) bit = static_cast<int>(engine() & 1);
    const double rate = keying.samplesPerSecond;
    const double bitSamples = rate / air::kFmsBitsPerSecond / (1.0 + keying.clockOffset);
    const double noiseRms = kAmplitude / std::sqrt(2.0) / std::pow(10.0, keying.snrDb / 20.0);
    std::normal_distribution<double> noise(0.0, noiseRms);
    const double space = kAmplitude * std::pow(10.0, keying.spaceDb / 20.0);
    const auto first = static_cast<std::size_t>(static_cast<double>(lead) * bitSamples);
    const auto end = first + static_cast<std::size_t>(static_cast<double>(count) * bitSamples);
    double phase = 0.0;
    for (std::size_t n = 0; n < end + first; ++n) {
        double value = 0.0;
        if (n >= first && n < end) {
            const auto k = static_cast<std::size_t>(static_cast<double>(n - first) / bitSamples);
            const bool one = keyed.bits[std::min(k, count - 1)] == 1;
            phase += 2.0 * std::numbers::pi * (one ? air::kFmsMarkHertz : air::kFmsSpaceHertz) *
                     (1.0 + keying.clockOffset) / rate;
            value = (one ? kAmplitude : space) * std::sin(phase);
        }
        if (keying.snrDb < 90.0) value += noise(engine);
        keyed.samples.Append(static_cast<float>(value));
    }
    // Sample n stands for the time from n to n + 1, so a bit's centre lies half a sample
    // before the middle of its span.
    keyed.timing = {static_cast<double>(first) + bitSamples / 2.0 - 0.5, bitSamples};
    return keyed;
}

std::vector<float> BlockSoft(const Keyed& keyed, double rate, int lastBit = kNoLastBit) {
    std::vector<float> soft(keyed.bits.size());
    receive::fms::FskBlockDetector(rate).SoftBits(keyed.samples, keyed.timing, 0, lastBit, soft);
    return soft;
}

int WrongBits(const std::vector<int>& bits, const std::vector<float>& soft) {
    int wrong = 0;
    for (std::size_t k = 0; k < bits.size(); ++k) wrong += (soft[k] > 0.0f) != (bits[k] == 1);
    return wrong;
}

TEST(FskBlockDetector, ReadsEveryBitAtEveryStageRateAndClock) {
    for (const double rate : {8000.0, 11025.0, 16000.0}) {
        for (const double offset : {-0.02, 0.0, 0.02}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, clock " + std::to_string(offset));
            const Keyed keyed = Key({rate, offset}, 400, 1);
            const std::vector<float> soft = BlockSoft(keyed, rate);
            for (std::size_t k = 0; k < soft.size(); ++k) {
                // Clean bits read about +-0.4; the low-pass smears silence into the last one.
                const float least = k + 1 < soft.size() ? 0.3f : 0.2f;
                EXPECT_GT(keyed.bits[k] ? soft[k] : -soft[k], least) << "bit " << k;
            }
        }
    }
}

// At an SNR where the discriminator gets about one bit in two hundred wrong, the blocks get
// at most a tenth as many wrong, on the same signal.
TEST(FskBlockDetector, FarFewerWrongBitsThanSingleBitCorrelatorsInNoise) {
    struct Case {
        double snrDb;
        double spaceDb;
    };
    for (const Case c : {Case{3.0, 0.0}, Case{6.0, -6.0}}) {
        SCOPED_TRACE(std::to_string(c.snrDb) + " dB SNR, 1800 Hz at " + std::to_string(c.spaceDb));
        constexpr double kRate = 11025.0;
        const Keyed keyed = Key({kRate, 0.0, c.snrDb, c.spaceDb}, 20000, 2);
        receive::fms::FskDiscriminator discriminator(kRate);
        receive::fms::FskSoftSignal signal;
        std::vector<float> samples;
        for (std::int64_t n = 0; n < keyed.samples.End(); ++n)
            samples.push_back(keyed.samples.At(n));
        discriminator.Feed(samples, signal);
        discriminator.Finish(signal);
        std::vector<float> single(keyed.bits.size());
        for (std::size_t k = 0; k < single.size(); ++k) {
            single[k] = signal.soft.ValueAt(keyed.timing.firstCentre +
                                            static_cast<double>(k) * keyed.timing.samplesPerBit);
        }
        const int singleWrong = WrongBits(keyed.bits, single);
        const int blockWrong = WrongBits(keyed.bits, BlockSoft(keyed, kRate));
        EXPECT_GT(singleWrong, 60);
        EXPECT_LE(blockWrong * 10, singleWrong) << blockWrong << " against " << singleWrong;
    }
}

TEST(FskBlockDetector, DigitalSilenceReadsZero) {
    receive::stages::SampleWindow silence;
    silence.Append(std::vector<float>(2000, 0.0f));
    std::vector<float> soft(40, 1.0f);
    receive::fms::FskBlockDetector(11025.0).SoftBits(silence, {100.0, 9.1875}, 0, kNoLastBit, soft);
    for (const float value : soft) EXPECT_EQ(value, 0.0f);
}

// Another transmission may follow without a gap, its phase unrelated: the bits up to
// `lastBit` are read in blocks that end there. Blocks centred on the last bits would reach into
// the next transmission and read its last bit either way; the low-pass still smears the next
// transmission into that bit, which reads weaker but right.
TEST(FskBlockDetector, BitsBeforeAnotherTransmissionAreReadInBlocksEndingThere) {
    constexpr double kRate = 11025.0;
    for (unsigned seed = 3; seed < 9; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Keyed keyed = Key({kRate}, 48, seed, 0);
        const Keyed next = Key({kRate}, 48, seed + 100, 0);
        // The next one begins at once, at the phase opposite the one it would have.
        for (std::int64_t n = 0; n < next.samples.End(); ++n)
            keyed.samples.Append(-next.samples.At(n));
        std::vector<float> soft(48);
        receive::fms::FskBlockDetector(kRate).SoftBits(keyed.samples, keyed.timing, 0, 47, soft);
        for (std::size_t k = 1; k < soft.size(); ++k) {
            const float least = k + 1 < soft.size() ? 0.3f : 0.1f;
            EXPECT_GT(keyed.bits[k] ? soft[k] : -soft[k], least) << "bit " << k;
        }
    }
}

}  // namespace

}  // namespace quorvel
