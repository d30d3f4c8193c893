// quorvel-cli pocsag with the receiver-test options: each effect measured on the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "tests/pocsag/pocsag_signals.h"
#include "tests/support/cli_in_process.h"
#include "tests/support/signal_analysis.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

constexpr std::size_t kWaveHeaderBytes = 44;
const std::vector<std::string> kCall = {"pocsag", "1234567C", "Probealarm Wache 3, Einsatz Übung",
                                        "--rate", "1200"};

// Writes the call with `extra` to out.wav and returns the samples; the run must succeed.
std::vector<std::uint8_t> Made(const std::vector<std::string>& extra,
                               std::string* printed = nullptr) {
    std::vector<std::string> args = kCall;
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-o", "out.wav"});
    const CliRun result = RunCli(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (printed) *printed = result.out;
    const std::vector<std::uint8_t> bytes = ReadFileBytes("out.wav");
    return {bytes.begin() + kWaveHeaderBytes, bytes.end()};
}

// The bits read at the middle of each bit's time: 1 below the zero line (logic 0 is positive).
std::vector<int> BitsAtCentres(const std::vector<std::uint8_t>& samples, double samplesPerBit) {
    std::vector<int> bits;
    for (double centre = samplesPerBit / 2; centre < static_cast<double>(samples.size());
         centre += samplesPerBit) {
        bits.push_back(samples[static_cast<std::size_t>(centre)] < 128 ? 1 : 0);
    }
    return bits;
}

// What rounding a level to whole steps may cost: half a step of the peak.
double RoundingSlackDb(double levelDbfs) {
    return 20.0 * std::log10(1.0 + 0.5 / (127.0 * std::pow(10.0, levelDbfs / 20.0))) + 1e-9;
}

class PocsagStressCli : public testing::Test {
protected:
    ScopedWorkDirectory directory;
};

TEST_F(PocsagStressCli, LevelSetsPeakAndRms) {
    for (const double level : {0.0, -6.0, -20.0, -45.5}) {
        const std::vector<std::uint8_t> samples = Made({"--level", std::to_string(level)});
        const std::vector<double> all = Centred(samples, 0, samples.size());
        // NRZ sits at its peak all the time: the RMS is the peak.
        const double rmsDbfs = 10.0 * std::log10(MeanSquare(all)) - 20.0 * std::log10(127.0);
        EXPECT_NEAR(PeakDbfs(all), level, RoundingSlackDb(level)) << level;
        EXPECT_NEAR(rmsDbfs, level, RoundingSlackDb(level)) << level;
    }
}

// The preamble's 1 0 1 0 ... puts an edge at every bit: their spacing is the bit time.
TEST_F(PocsagStressCli, OffsetSetsTheBitEdgeSpacing) {
    for (const double offset : {-10.0, -2.5, 0.0, 3.0, 10.0}) {
        const std::vector<std::uint8_t> samples = Made({"--offset", std::to_string(offset)});
        std::vector<std::size_t> edges;
        for (std::size_t n = 1; n < samples.size() && edges.size() < air::kPocsagPreambleBits - 1;
             ++n) {
            if (samples[n] != samples[n - 1]) edges.push_back(n);
        }
        ASSERT_EQ(edges.size(), air::kPocsagPreambleBits - 1u) << offset;
        const double samplesPerBit = static_cast<double>(edges.back() - edges.front()) /
                                     static_cast<double>(edges.size() - 1);
        EXPECT_NEAR(samplesPerBit, 44100.0 / (1200.0 * (1.0 + offset / 100.0)), 0.002) << offset;
    }
}

// The noise is what departs from the same signal without it; its power against the signal's
// is the ratio asked for, and the seed fixes it.
TEST_F(PocsagStressCli, SnrSetsTheNoisePowerFromTheSeed) {
    const std::vector<double> clean = [] {
        const std::vector<std::uint8_t> samples = Made({"--level", "-6"});
        return Centred(samples, 0, samples.size());
    }();
    for (const double snr : {10.0, 20.0, 30.0}) {
        const std::vector<std::uint8_t> samples =
            Made({"--level", "-6", "--snr", std::to_string(snr)});
        const std::vector<double> noisy = Centred(samples, 0, samples.size());
        ASSERT_EQ(noisy.size(), clean.size());
        std::vector<double> noise(noisy.size());
        for (std::size_t n = 0; n < noise.size(); ++n) noise[n] = noisy[n] - clean[n];
        EXPECT_NEAR(10.0 * std::log10(MeanSquare(clean) / MeanSquare(noise)), snr, 0.2) << snr;
    }
    const std::vector<std::uint8_t> seed1 = Made({"--level", "-6", "--snr", "20"});
    EXPECT_EQ(Made({"--level", "-6", "--snr", "20", "--snr-seed", "1"}), seed1);
    EXPECT_NE(Made({"--level", "-6", "--snr", "20", "--snr-seed", "2"}), seed1);
}

// The flipped bits are found by comparing with the nominal signal; the decoder corrects those
// of the call's codewords and reports them in codeword_errors.
TEST_F(PocsagStressCli, FlippedBitsAreCorrectedAndCounted) {
    const std::vector<std::uint32_t> codewords =
        PocsagCodewords({{1234567, 2, messages::PocsagMessageType::kAlphanumeric,
                          "Probealarm Wache 3, Einsatz Übung"}});
    const double samplesPerBit = 44100.0 / 1200.0;
    const std::vector<int> nominal = BitsAtCentres(Made({}), samplesPerBit);
    struct Case {
        int flips;
        int seed;
    };
    for (const Case c : {Case{1, 1}, Case{4, 7}, Case{10, 3}, Case{20, 12}}) {
        const std::vector<std::string> options = {"--flip-bits", std::to_string(c.flips),
                                                  "--flip-seed", std::to_string(c.seed)};
        const std::vector<int> flipped = BitsAtCentres(Made(options), samplesPerBit);
        ASSERT_EQ(flipped.size(), nominal.size());
        std::vector<int> perCodeword(codewords.size());
        int total = 0;
        for (std::size_t bit = 0; bit < nominal.size(); ++bit) {
            if (flipped[bit] == nominal[bit]) continue;
            ASSERT_GE(bit, std::size_t{air::kPocsagPreambleBits}) << "preamble bit " << bit;
            ++perCodeword[(bit - air::kPocsagPreambleBits) / air::kPocsagCodewordBits];
            ++total;
        }
        ASSERT_EQ(total, c.flips) << c.flips;
        int inCall = 0;
        for (std::size_t k = 0; k < codewords.size(); ++k) {
            ASSERT_LE(perCodeword[k], 2)
                << "seed " << c.seed << " puts more bits in one codeword than are corrected";
            if (codewords[k] != air::kPocsagSyncCodeword &&
                codewords[k] != air::kPocsagIdleCodeword)
                inCall += perCodeword[k];
        }
        const CliRun decoded = RunCli({"decode", "--format", "json", "out.wav"});
        std::smatch errors;
        ASSERT_TRUE(std::regex_search(decoded.out, errors,
                                      std::regex("\"text\":\"Probealarm Wache 3, Einsatz "
                                                 "\xC3\x9C"
                                                 "bung\",\"codeword_errors\":\\[([0-9,]*)\\]")))
            << decoded.out;
        int corrected = 0;
        for (const char ch : errors[1].str()) corrected += ch == ',' ? 0 : ch - '0';
        EXPECT_EQ(corrected, inCall) << c.flips;
    }
}

// A sweep at a sample rate other than 44.1 kHz: its table in that rate's seconds, each step
// at its level.
TEST_F(PocsagStressCli, SweepStepsTheLevelAtTheSampleRate) {
    const std::size_t stepSamples = Made({"--sample-rate", "22050"}).size();
    ASSERT_EQ(stepSamples, 30576u);  // preamble and two batches, 1664 bits: 1.387 s
    const std::size_t pauseSamples = 22050 / 2;
    std::string table;
    const std::vector<std::uint8_t> samples = Made(
        {"--sample-rate", "22050", "--sweep", "level=-30:-10:10", "--sweep-pause", "0.5"}, &table);
    EXPECT_EQ(table,
              "step   1  --level    -30  0.000 s to 1.387 s\n"
              "step   2  --level    -20  1.887 s to 3.273 s\n"
              "step   3  --level    -10  3.773 s to 5.160 s\n");
    ASSERT_EQ(samples.size(), 3 * (stepSamples + pauseSamples));
    for (std::size_t k = 0; k < 3; ++k) {
        const double level = -30.0 + 10.0 * static_cast<double>(k);
        const std::size_t first = k * (stepSamples + pauseSamples);
        EXPECT_NEAR(PeakDbfs(Centred(samples, first, stepSamples)), level, RoundingSlackDb(level))
            << k;
        EXPECT_EQ(PeakDbfs(Centred(samples, first + stepSamples, pauseSamples)), -INFINITY) << k;
    }
}

}  // namespace

// A sweep over the bit-rate offsets a pager's clock may have, decoded again: each step gives
// the call sent, and nothing else is reported.
TEST_F(PocsagStressCli, DecodingAnOffsetSweepGivesExactlyTheCallsSent) {
    for (const std::string rate : {"512", "2400"}) {
        ASSERT_EQ(RunCli({"pocsag", "1234567C", "Probealarm", "--rate", rate, "--sweep",
                          "offset=-2:2:0.5", "-o", "sweep.wav"})
                      .exitCode,
                  0);
        const CliRun decoded = RunCli({"decode", "sweep.wav"});
        const std::regex call("[0-9.]+ s  POCSAG " + rate +
                              "  RIC 1234567C  alphanumeric \"Probealarm\"\n");
        const std::ptrdiff_t calls =
            std::distance(std::sregex_iterator(decoded.out.begin(), decoded.out.end(), call),
                          std::sregex_iterator());
        EXPECT_EQ(calls, 9) << decoded.out;
        EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), 9) << decoded.out;
    }
}

}  // namespace quorvel
