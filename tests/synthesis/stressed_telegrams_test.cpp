#include <gtest/gtest.h>

#include <cmath>

#include "air/fms_air_format.h"
#include "samples/synthesis/stressed_signals.h"
#include "tests/support/signal_analysis.h"

namespace quorvel {

namespace {

constexpr double kRate = 44100.0;

// The panel's status telegram of key 2 with its defaults, and a status 0xA with a follow-up.
air::TelegramBuffer StatusBuffer() {
    air::TelegramBuffer buffer{};
    const std::uint8_t frame[] = {3, 13, 5, 2, 7, 1, 6, 1, 2, 13, 15, 1};
    std::copy(std::begin(frame), std::end(frame), buffer.begin());
    return buffer;
}

air::TelegramBuffer FollowUpBuffer() {
    air::TelegramBuffer buffer{};
    const std::uint8_t frames[] = {3, 13, 5, 2,  7, 1, 6, 1, 10, 13, 13, 7,
                                   2, 0,  0, 13, 4, 4, 4, 4, 4,  4,  14, 2};
    std::copy(std::begin(frames), std::end(frames), buffer.begin());
    return buffer;
}

// The bits on the air: `ones` of bit sync, the frame sync, frame 0 bit 0 first.
std::vector<int> ExpectedBits(std::size_t ones) {
    std::vector<int> bits(ones, 1);
    for (const int bit : {0, 0, 0, 1, 1, 0, 1, 0}) bits.push_back(bit);
    const air::TelegramBuffer buffer = StatusBuffer();
    for (std::size_t cell = 0; cell < air::kFrameCells; ++cell) {
        for (int b = 0; b < 4; ++b) bits.push_back((buffer[cell] >> b) & 1);
    }
    return bits;
}

std::vector<std::uint8_t> Status(const samples::synthesis::StressSettings& stress) {
    return samples::synthesis::SynthesizeTelegrams(StatusBuffer(), 1, false, stress).value();
}

TEST(StressedTelegrams, NominalSignalCarriesThePanelsBitsAtItsLevel) {
    const std::vector<std::uint8_t> samples = Status({});
    // 20 bits of preamble and 48 of the frame at 1200 bit/s: 68 / 1200 s.
    EXPECT_EQ(samples.size(), 2499u);
    EXPECT_EQ(ReadFskBits(samples, 0.0, air::kFmsBitsPerSecond, 68), ExpectedBits(12));
    EXPECT_NEAR(PeakDbfs(Centred(samples, 0, samples.size())), 20.0 * std::log10(120.0 / 127.0),
                0.05);
}

TEST(StressedTelegrams, LevelSetsThePeak) {
    for (const double level : {-40.0, -20.0, -6.0, -0.5}) {
        samples::synthesis::StressSettings stress;
        stress.levelDbfs = level;
        const std::vector<std::uint8_t> samples = Status(stress);
        // Rounding to whole steps moves a low peak by up to half a step.
        const double peakSteps = 127.0 * std::pow(10.0, level / 20.0);
        EXPECT_NEAR(PeakDbfs(Centred(samples, 0, samples.size())), level,
                    20.0 * std::log10((peakSteps + 0.5) / peakSteps))
            << level;
    }
}

// Faster or slower bits: the transmission's length follows the bit rate, and the bits read
// back at the offset rate are the ones sent, while at the nominal rate they are not.
TEST(StressedTelegrams, OffsetChangesTheBitRate) {
    for (const double percent : {-5.0, -2.5, 1.0, 3.0}) {
        SCOPED_TRACE(percent);
        samples::synthesis::StressSettings stress;
        stress.offsetPercent = percent;
        const std::vector<std::uint8_t> samples = Status(stress);
        const double rate = air::kFmsBitsPerSecond * (1.0 + percent / 100.0);
        EXPECT_NEAR(static_cast<double>(samples.size()), 68.0 / rate * kRate, 1.0);
        EXPECT_EQ(ReadFskBits(samples, 0.0, rate, 68), ExpectedBits(12));
        if (std::fabs(percent) >= 2.5) {
            EXPECT_NE(ReadFskBits(samples, 0.0, air::kFmsBitsPerSecond, 68), ExpectedBits(12));
        }
    }
}

// Twist: the 1800 Hz tone's amplitude against the 1200 Hz tone's, over the whole
// transmission, moves by the twist; the louder tone keeps the level.
TEST(StressedTelegrams, TwistSetsTheUpperToneAgainstTheLower) {
    const std::vector<std::uint8_t> flat = Status({});
    const std::vector<double> x0 = Centred(flat, 0, flat.size());
    const double flatRatio = ToneAmplitude(x0, 1800.0) / ToneAmplitude(x0, 1200.0);
    for (const double twist : {-10.0, -3.0, 4.0, 12.0}) {
        samples::synthesis::StressSettings stress;
        stress.twistDb = twist;
        const std::vector<std::uint8_t> samples = Status(stress);
        const std::vector<double> x = Centred(samples, 0, samples.size());
        const double ratio = ToneAmplitude(x, 1800.0) / ToneAmplitude(x, 1200.0);
        EXPECT_NEAR(20.0 * std::log10(ratio / flatRatio), twist, 0.2) << twist;
        EXPECT_NEAR(PeakDbfs(x), PeakDbfs(x0), 0.1) << twist;
    }
}

// The noise is what the noisy file holds beyond the clean one; its power against the
// signal's is the ratio asked for. The same seed gives the same bytes, another seed others.
// At -12 dBFS even 0 dB of noise stays clear of the 8-bit limits, and 20 dB of it well above
// the rounding to whole steps.
TEST(StressedTelegrams, NoiseAtTheRatioAskedFor) {
    samples::synthesis::StressSettings quiet;
    quiet.levelDbfs = -12.0;
    const std::vector<std::uint8_t> clean = Status(quiet);
    const double signalPower = MeanSquare(Centred(clean, 0, clean.size()));
    for (const double snr : {0.0, 6.0, 12.0, 20.0}) {
        samples::synthesis::StressSettings stress = quiet;
        stress.snrDb = snr;
        const std::vector<std::uint8_t> noisy = Status(stress);
        ASSERT_EQ(noisy.size(), clean.size());
        std::vector<double> noise;
        for (std::size_t i = 0; i < clean.size(); ++i)
            noise.push_back(double(noisy[i]) - double(clean[i]));
        // 2499 samples of noise estimate its power to within about 0.3 dB.
        EXPECT_NEAR(10.0 * std::log10(signalPower / MeanSquare(noise)), snr, 0.4) << snr;
    }
    samples::synthesis::StressSettings seeded;
    seeded.snrDb = 10.0;
    seeded.noiseSeed = 7;
    EXPECT_EQ(Status(seeded), Status(seeded));
    samples::synthesis::StressSettings other = seeded;
    other.noiseSeed = 8;
    EXPECT_NE(Status(seeded), Status(other));
}

// Exactly the number of bits asked for differ when read back, all within the frame.
TEST(StressedTelegrams, FlippedBitsAtDistinctFramePositions) {
    for (const int count : {1, 3, 48}) {
        samples::synthesis::StressSettings stress;
        stress.flippedBits = count;
        stress.flipSeed = 5;
        const std::vector<int> heard = ReadFskBits(Status(stress), 0.0, air::kFmsBitsPerSecond, 68);
        const std::vector<int> sent = ExpectedBits(12);
        int differences = 0;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (heard[i] != sent[i]) {
                ++differences;
                EXPECT_GE(i, 20u) << "the preamble stays intact";
            }
        }
        EXPECT_EQ(differences, count);
    }
    samples::synthesis::StressSettings a, b;
    a.flippedBits = b.flippedBits = 2;
    a.flipSeed = 1;
    b.flipSeed = 2;
    EXPECT_NE(Status(a), Status(b));
    samples::synthesis::StressSettings tooMany;
    tooMany.flippedBits = 49;
    EXPECT_FALSE(samples::synthesis::SynthesizeTelegrams(StatusBuffer(), 1, false, tooMany));
}

// The unheard cells of a follow-up stay silent and are never flipped: its 36 silent bits
// leave 48 + 12 sounding bits.
TEST(StressedTelegrams, FollowUpSilenceIsKept) {
    samples::synthesis::StressSettings stress;
    stress.flippedBits = 60;
    const Result<std::vector<std::uint8_t>> samples =
        samples::synthesis::SynthesizeTelegrams(FollowUpBuffer(), 2, true, stress);
    ASSERT_TRUE(samples);
    const std::size_t silenceStart =
        static_cast<std::size_t>(std::lround((20 + 48 + 12) * kRate / 1200.0));
    for (std::size_t i = silenceStart + 1; i < samples->size(); ++i)
        ASSERT_EQ((*samples)[i], 128) << i;
    stress.flippedBits = 61;
    const Result<std::vector<std::uint8_t>> tooMany =
        samples::synthesis::SynthesizeTelegrams(FollowUpBuffer(), 2, true, stress);
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error(), "--flip-bits 61 is more than the frames' 60 bits");
}

TEST(StressedTelegrams, BitSyncOnesAheadOfTheFrameSync) {
    for (const int ones : {0, 4, 30}) {
        samples::synthesis::StressSettings stress;
        stress.bitSyncOnes = ones;
        const std::vector<std::uint8_t> samples = Status(stress);
        const std::size_t bits = static_cast<std::size_t>(ones) + 8 + 48;
        EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(bits) * kRate / 1200.0,
                    1.0);
        EXPECT_EQ(ReadFskBits(samples, 0.0, air::kFmsBitsPerSecond, bits),
                  ExpectedBits(static_cast<std::size_t>(ones)))
            << ones;
    }
}

}  // namespace

}  // namespace quorvel
