#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/signal_analysis.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kWaveHeaderBytes = 44;

std::vector<std::uint8_t> Samples(const fs::path& file) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    return {bytes.begin() + kWaveHeaderBytes, bytes.end()};
}

// Writes `args` -o out.wav and returns the samples; the run must succeed.
std::vector<std::uint8_t> Made(std::vector<std::string> args) {
    args.insert(args.end(), {"-o", "out.wav"});
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return Samples("out.wav");
}

class ReceiverTestCli : public testing::Test {
protected:
    ScopedWorkDirectory directory;
};

// Without a new option the panel's bytes stay; a whole five-digit ZVEI-1 call comes out as the
// panel's call of the same tones, and naming ZVEI1 changes nothing.
TEST_F(ReceiverTestCli, DefaultsKeepThePanelsBytes) {
    const std::vector<std::uint8_t> panel = Made({"alarm", "234"});
    EXPECT_EQ(panel.size(), 44100u);
    EXPECT_EQ(Made({"alarm", "71234"}), panel);
    EXPECT_EQ(Made({"alarm", "234", "--tones", "ZVEI1"}), panel);
    EXPECT_EQ(Made({"alarm", "71123"}), Made({"alarm", "123"}));  // 7 1 R 2 3 either way
    EXPECT_EQ(Crc32(ReadFileBytes((Made({"status", "2"}), "out.wav"))), 0x22C20B41u);
}

// Every signal the command line makes takes the stress options: the level measured on each.
TEST_F(ReceiverTestCli, LevelReachesEverySignal) {
    const std::vector<std::vector<std::string>> signals = {
        {"status", "2"},
        {"status", "2", "--follow-up", "12"},
        {"text", "ABC"},
        {"alarm", "234"},
        {"alarm", "234", "--siren", "warnung", "--call"},
        {"alarm", "12345", "--tones", "EEA"}};
    for (std::vector<std::string> args : signals) {
        args.insert(args.end(), {"--level", "-18.5"});
        const std::vector<std::uint8_t> samples = Made(args);
        EXPECT_NEAR(PeakDbfs(Centred(samples, 0, samples.size())), -18.5, 0.15)
            << args[0] << " " << args[1];
    }
}

// Each option measured once more on what the program writes.
TEST_F(ReceiverTestCli, OptionsMeasuredOnTheFile) {
    // Bit rate 3 % up: 68 bits in 68 / 1236 s.
    EXPECT_NEAR(static_cast<double>(Made({"status", "2", "--offset", "3"}).size()),
                68.0 / 1236.0 * 44100.0, 1.0);
    // The call's first tone, 1830 Hz, 2 % down.
    const std::vector<std::uint8_t> low = Made({"alarm", "234", "--offset", "-2"});
    EXPECT_NEAR(PeakFrequency(Centred(low, 40, 3000), 1830.0 * 0.98, 30.0), 1830.0 * 0.98, 0.5);
    // Twist in the siren tone.
    const std::vector<std::uint8_t> twisted =
        Made({"alarm", "234", "--siren", "feuer", "--twist", "-4"});
    const std::vector<double> tone = Centred(twisted, 3 * 44100, 22050);
    EXPECT_NEAR(20.0 * std::log10(ToneAmplitude(tone, 1240.0) / ToneAmplitude(tone, 675.0)), -4.0,
                0.1);
    // Bit sync: 30 ones, then the frame sync.
    const std::vector<int> bits =
        ReadFskBits(Made({"status", "2", "--sync-ones", "30"}), 0.0, 1200.0, 38);
    EXPECT_EQ(std::vector<int>(bits.begin(), bits.begin() + 30), std::vector<int>(30, 1));
    EXPECT_EQ(std::vector<int>(bits.begin() + 30, bits.end()),
              (std::vector<int>{0, 0, 0, 1, 1, 0, 1, 0}));
    // Seeds repeat: the same noise and the same flips for the same seeds.
    EXPECT_EQ(Made({"text", "A", "--snr", "9", "--snr-seed", "42", "--level", "-6"}),
              Made({"text", "A", "--snr", "9", "--snr-seed", "42", "--level", "-6"}));
    EXPECT_NE(Made({"text", "A", "--flip-bits", "3", "--flip-seed", "1"}),
              Made({"text", "A", "--flip-bits", "3", "--flip-seed", "2"}));
}

// At the limits that the refusals name, the signal is there and hardly clips.
TEST_F(ReceiverTestCli, LimitsOfTheSamplesAreCarried) {
    const std::vector<std::uint8_t> faint = Made({"status", "2", "--level", "-42"});
    EXPECT_NEAR(PeakDbfs(Centred(faint, 0, faint.size())), -42.0, 0.1);
    const std::vector<std::vector<std::string>> noisy = {
        {"pocsag", "1234", "--rate", "1200", "--snr", "20", "--level", "-2.3"},
        {"text", "ABC", "--snr", "20", "--level", "-1.3"},
        {"text", "A", "--snr", "23.9", "--level", "-20"},
        {"alarm", "--siren", "feuer", "--snr", "10", "--level", "-2.9"}};
    for (const std::vector<std::string>& args : noisy) {
        const std::vector<std::uint8_t> samples = Made(args);
        const auto held = std::count_if(samples.begin(), samples.end(),
                                        [](std::uint8_t x) { return x == 0 || x == 255; });
        EXPECT_LE(static_cast<double>(held), 0.002 * static_cast<double>(samples.size()) + 2.0)
            << args[0] << " " << args[args.size() - 3];
    }
}

TEST_F(ReceiverTestCli, StrictValuesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* named;  // the option and the value the message must show
        const char* value;
    };
    const Case cases[] = {
        {{"status", "2", "--level", "0.5"}, "--level", "0.5"},
        {{"status", "2", "--level", "-6dB"}, "--level", "-6dB"},
        {{"status", "2", "--offset", "nan"}, "--offset", "nan"},
        {{"status", "2", "--offset", "1e0"}, "--offset", "1e0"},
        {{"status", "2", "--twist", "21"}, "--twist", "21"},
        {{"status", "2", "--snr", "+3"}, "--snr", "+3"},
        {{"status", "2", "--snr", "10", "--snr-seed", "-1"}, "--snr-seed", "-1"},
        {{"status", "2", "--flip-bits", "1.5"}, "--flip-bits", "1.5"},
        {{"status", "2", "--flip-bits", "49"}, "--flip-bits", "49"},
        {{"status", "2", "--sync-ones", "65"}, "--sync-ones", "65"},
        {{"status", "2", "--snr-seed", "3"}, "--snr-seed", "--snr"},
        {{"alarm", "--flip-bits", "1"}, "--flip-bits", "FMS"},
        {{"alarm", "--sync-ones", "1"}, "--sync-ones", "FMS"},
        {{"alarm", "--twist", "3"}, "--twist", "--siren"},
        {{"alarm", "--tones", "zvei9"}, "--tones", "zvei9"},
        {{"alarm", "--siren", "sturm"}, "--siren", "sturm"},
        {{"alarm", "1234"}, "alarm number", "3"},
        {{"alarm", "123456"}, "alarm number", "3"},
        {{"status", "2", "--sweep", "offset=-1:1"}, "--sweep", "offset=-1:1"},
        {{"status", "2", "--sweep", "speed=1:2:1"}, "--sweep", "speed"},
        {{"status", "2", "--sweep", "snr=20:0:0"}, "--sweep", "snr=20:0:0"},
        {{"status", "2", "--sweep", "level=-3:3:1"}, "--level", "1"},
        {{"status", "2", "--sweep", "sync-ones=0:2:0.5"}, "--sync-ones", "0.5"},
        {{"status", "2", "--sweep", "offset=-10:10:0.1"}, "--sweep", "100"},
        {{"status", "2", "--sweep", "offset=0:1:1", "--offset", "1"}, "--sweep", "--offset"},
        {{"status", "2", "--sweep-pause", "1"}, "--sweep-pause", "--sweep"},
        {{"alarm", "--sweep", "flip-bits=0:2:1"}, "--flip-bits", "FMS"},
        {{"status", "2", "--sweep", "flip-bits=40:50:5"}, "--flip-bits 50", "48 bits"},
        // Levels and noise that 8-bit samples cannot carry, each with its limit.
        {{"status", "2", "--level", "-42.5"}, "--level", "-42.1 dBFS"},
        {{"alarm", "--level", "-60"}, "--level", "-42.1 dBFS"},
        {{"pocsag", "1234", "--rate", "1200", "--level", "-48.5"}, "--level", "-48.1 dBFS"},
        {{"text", "A", "--snr", "40", "--level", "-20"}, "--snr", "24.0 dB"},
        {{"pocsag", "1234", "--rate", "1200", "--snr", "40", "--level", "-20"}, "--snr", "27.0 dB"},
        {{"status", "2", "--snr", "20"}, "clip 2.8 %", "--level -1.3"},
        {{"pocsag", "1234", "--rate", "1200", "--snr", "20"}, "clip 25.3 %", "--level -2.3"},
        {{"alarm", "--siren", "feuer", "--snr", "10"}, "clip 0.8 %", "--level -2.9"},
        // What 16-bit samples would carry names --bits 16; with it, its own limits.
        {{"text", "A", "--snr", "40", "--level", "-20"}, "--bits 16", "72.2 dB"},
        {{"status", "2", "--level", "-60"}, "--bits 16", "-90.3 dBFS"},
        {{"status", "2", "--bits", "16", "--snr", "40", "--level", "-60"}, "32.2 dB", "raise"},
        {{"pocsag", "1234", "--rate", "1200", "--bits", "16", "--snr", "20"}, "clip", "-2.4"},
        {{"status", "2", "--bits", "12"}, "--bits", "12"},
        // Every step of a sweep of the level or the noise.
        {{"text", "A", "--sweep", "level=-60:-20:10"}, "--sweep step 1", "--bits 16"},
        {{"status", "2", "--level", "-20", "--sweep", "snr=10:40:10"}, "--sweep step 3", "24.0"},
        {{"status", "2", "--bits", "16", "--level", "-50", "--sweep", "snr=30:60:10"},
         "--sweep step 3",
         "42.2 dB"},
        {{"alarm", "--siren", "feuer", "--bits", "16", "--sweep", "level=-50:-1:0.5",
          "--sweep-pause", "10"},
         "--sweep",
         "10 minutes"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "x.wav"});
        const CliResult result = RunCli(args);
        const std::string shown = c.args.back();
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(LineCount(result.err), 1) << shown;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.value), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << shown;
        EXPECT_FALSE(fs::exists("x.wav")) << shown;
    }
}

struct SweepStep {
    double startSeconds;
    double endSeconds;
};

// The table a sweep prints: "step N  --NAME VALUE  START s to END s".
std::vector<SweepStep> StepsOf(const std::string& table, const std::string& name,
                               const std::vector<std::string>& values) {
    std::vector<SweepStep> steps;
    const std::regex line("step +([0-9]+)  --" + name + " +(\\S+)  ([0-9.]+) s to ([0-9.]+) s");
    std::istringstream lines(table);
    std::string text;
    while (std::getline(lines, text)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, line)) << text;
        if (m.empty()) continue;
        EXPECT_EQ(std::stoul(m[1]), steps.size() + 1);
        EXPECT_EQ(m[2], values.at(steps.size()));
        steps.push_back({std::stod(m[3]), std::stod(m[4])});
    }
    return steps;
}

// One file, one signal per step with the pause between; decode finds each step it can hear
// where the table says it is.
TEST_F(ReceiverTestCli, SweepLaysOutTheStepsAndDecodeFindsThem) {
    const CliResult sweep = RunCli(
        {"status", "3", "--sweep", "offset=-2:2:1", "--sweep-pause", "0.5", "-o", "sweep.wav"});
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<SweepStep> steps = StepsOf(sweep.out, "offset", {"-2", "-1", "0", "1", "2"});
    ASSERT_EQ(steps.size(), 5u);
    const std::vector<std::uint8_t> samples = Samples("sweep.wav");
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const double bits = 68.0 / (1200.0 * (1.0 + (static_cast<double>(k) - 2.0) / 100.0));
        EXPECT_NEAR(steps[k].endSeconds - steps[k].startSeconds, bits, 0.001) << k;
        if (k > 0) {
            EXPECT_NEAR(steps[k].startSeconds - steps[k - 1].endSeconds, 0.5, 0.001) << k;
        }
    }
    EXPECT_NEAR(static_cast<double>(samples.size()) / 44100.0, steps.back().endSeconds + 0.5,
                0.001);

    const CliResult decoded = RunCli({"decode", "sweep.wav"});
    std::istringstream lines(decoded.out);
    std::string line;
    std::size_t heard = 0;
    while (std::getline(lines, line)) {
        if (line.find("check valid") == std::string::npos) continue;
        const double at = std::stod(line);
        const bool inAStep = std::any_of(steps.begin(), steps.end(), [&](const SweepStep& s) {
            return std::fabs(at - s.startSeconds) < 0.005;
        });
        EXPECT_TRUE(inAStep) << line;
        EXPECT_NE(line.find("status 3"), std::string::npos) << line;
        ++heard;
    }
    EXPECT_GE(heard, 3u) << decoded.out;  // the nominal step and its neighbours at least
}

// An SNR sweep downwards of an alarm, the WAVE on standard output and so the table on
// standard error.
TEST_F(ReceiverTestCli, SweepDownwardsToStandardOutput) {
    const CliResult sweep =
        RunCli({"alarm", "123", "--level", "-12", "--sweep", "snr=30:0:10", "-o", "-"});
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const std::vector<SweepStep> steps = StepsOf(sweep.err, "snr", {"30", "20", "10", "0"});
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(sweep.out.size(), kWaveHeaderBytes + 4 * 2 * 44100u);
    for (std::size_t k = 0; k < steps.size(); ++k)
        EXPECT_NEAR(steps[k].startSeconds, 2.0 * static_cast<double>(k), 0.001);
}

// A siren call of each kind as on air, decoded: the call and its repeat, then the double
// tone with its kind, right after the repeat, for 5 s within 250 ms.
TEST_F(ReceiverTestCli, SirenCallsDecodeWithTheirKind) {
    for (const char* kind : {"feuer", "probe", "warnung", "alarm", "entwarnung"}) {
        ASSERT_EQ(RunCli({"alarm", "123", "--siren", kind, "--call", "-o", "siren.wav"}).exitCode,
                  0);
        const CliResult decoded = RunCli({"decode", "--json", "siren.wav"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        const std::regex siren(
            "\\{\"type\":\"siren\",\"time\":([0-9.]+),\"kind\":\"([a-z]+)\","
            "\"hertz\":\\[675(?:\\.[0-9])?,[0-9]+(?:\\.[0-9])?\\],"
            "\"duration\":([0-9.]+),\"valid\":true\\}\n$");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(decoded.out, m, siren)) << decoded.out;
        EXPECT_EQ(m[2], kind);
        EXPECT_NEAR(std::stod(m[1]), 0.6 + 0.35 + 0.6 + 0.35, 0.01) << kind;
        EXPECT_NEAR(std::stod(m[3]), 5.0, 0.01) << kind;
        // Measured: each tone and the duration within the generator's tolerances, the double
        // tone right after the repeat.
        const CliResult measured = RunCli({"decode", "--measure", "siren.wav"});
        const std::regex figures(
            "measured: 675\\.[0-9] ± 0\\.[0-9] Hz pass at -8\\.[0-9] ± 0\\.[0-9] dBFS, [0-9.]+ "
            "± 0\\.[0-9] Hz pass at -8\\.[0-9] ± 0\\.[0-9] dBFS, twist [+-]0\\.[0-9] ± 0\\.[0-9] "
            "dB; duration [0-9.]+ ± 0\\.[0-9]+ s pass; -?[0-9]\\.[0-9] ± [0-9]\\.[0-9] ms after "
            "the call\n$");
        EXPECT_TRUE(std::regex_search(measured.out, figures)) << measured.out;
        EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), 3) << decoded.out;
        // The call starts after the transmitter's 0.6 s lead-in; the blocks place it within 5 ms.
        const std::regex call(
            "^\\{\"type\":\"five_tone\",\"standard\":\"ZVEI1\",\"time\":([0-9.]+),");
        ASSERT_TRUE(std::regex_search(decoded.out, m, call)) << decoded.out;
        EXPECT_NEAR(std::stod(m[1]), 0.6, 0.005) << decoded.out;
    }
}

// decode hears every standard without being told, names the standards whose tones and timing
// fit (ZVEI-1 by its repeat tone, CCIR and EEA by their tone length; ZVEI-2 and ZVEI-3 share
// their tables), and judges the call's timing by that standard's tone length. --tones narrows
// it to one standard, and only a standard it knows.
TEST_F(ReceiverTestCli, DecodeHearsEveryStandardAndNamesIt) {
    struct Case {
        const char* standard;
        const char* line;  // without --tones
    };
    const Case cases[] = {
        {"ZVEI1", "0.000 s  ZVEI1 90099  tones 90R9R"},
        {"ZVEI2", "0.000 s  ZVEI2/ZVEI3 90099  tones 90R9R  or DZVEI 00101"},
        {"ZVEI3", "0.000 s  ZVEI2/ZVEI3 90099  tones 90R9R  or DZVEI 00101"},
        {"DZVEI", "0.000 s  ZVEI1/ZVEI2/ZVEI3 89080  tones 89080  or DZVEI 90099"},
        {"CCIR", "0.000 s  CCIR 90099  tones 90R9R"},
        {"EEA", "0.000 s  EEA 90099  tones 90R9R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.standard);
        ASSERT_EQ(RunCli({"alarm", "90099", "--tones", c.standard, "-o", "call.wav"}).exitCode, 0);
        const CliResult heard = RunCli({"decode", "--measure", "call.wav"});
        EXPECT_EQ(heard.exitCode, 0);
        EXPECT_EQ(heard.out.substr(0, heard.out.find("  measured:")), c.line);
        EXPECT_NE(heard.out.find(" ms pass\n"), std::string::npos) << heard.out;
        EXPECT_EQ(heard.out.find("FAIL"), std::string::npos) << heard.out;
        const CliResult narrowed = RunCli({"decode", "--tones", c.standard, "call.wav"});
        EXPECT_EQ(narrowed.out, std::string("0.000 s  ") + c.standard + " 90099  tones 90R9R\n");
    }
    EXPECT_EQ(RunCli({"decode", "--tones", "CCIR", "call.wav"}).exitCode, 1);
    const CliResult unknown = RunCli({"decode", "--tones", "PZVEI", "call.wav"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("PZVEI"), std::string::npos);
}

bool ReferenceDecoderInstalled() {
    return RunShell("command -v multimon-ng && command -v sox").exitCode == 0;
}

// The samples of a 16-bit file in steps.
std::vector<double> WideSamples(const std::vector<std::uint8_t>& bytes) {
    std::vector<double> x;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        x.push_back(
            static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8)));
    }
    return x;
}

// 16-bit samples carry the levels and the noise that 8 bits cannot: each file's peak level and
// its signal-to-noise ratio as measured on its samples (the noise against the same signal
// written without it, whose own rounding of 1/12 step squared is taken out), and the
// decoder reads the faintest ones as sent.
TEST_F(ReceiverTestCli, SixteenBitSamplesCarryLowLevelsAndHighSnr) {
    struct Case {
        std::vector<std::string> args;
        double levelDbfs;
        double snrDb;  // 0: no noise
        const char* decoded;
    };
    const Case cases[] = {
        {{"status", "2"}, -60.0, 0.0, "FMS status 2 ("},
        {{"status", "2"}, -60.0, 32.0, "FMS status 2 ("},
        {{"text", "ABC"}, -30.0, 60.0, "\"ABC\""},
        {{"status", "2"}, -32.0, 60.0, nullptr},
        {{"pocsag", "1234", "Probe", "--rate", "1200"},
         -60.0,
         0.0,
         "RIC 1234A  alphanumeric \"Probe\""},
        {{"pocsag", "1234", "Probe", "--rate", "512"},
         -60.0,
         35.0,
         "RIC 1234A  alphanumeric \"Probe\""},
        {{"alarm", "12345", "--tones", "CCIR"}, -55.0, 0.0, "CCIR 12345"},
    };
    const auto decimal = [](double value) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", value);
        return std::string(text);
    };
    for (const Case& c : cases) {
        std::vector<std::string> clean = c.args;
        clean.insert(clean.end(), {"--bits", "16", "--level", decimal(c.levelDbfs)});
        std::vector<std::string> noisy = clean;
        if (c.snrDb > 0.0) noisy.insert(noisy.end(), {"--snr", decimal(c.snrDb)});
        const std::vector<double> written = WideSamples(Made(noisy));
        const std::string shown = c.args[0] + " " + std::to_string(c.levelDbfs) + " dBFS";
        EXPECT_EQ(ReadFileBytes("out.wav")[34], 16) << shown;  // bits per sample
        if (c.decoded) {
            const CliResult decoded = RunCli({"decode", "out.wav"});
            EXPECT_EQ(decoded.exitCode, 0) << shown;
            EXPECT_NE(decoded.out.find(c.decoded), std::string::npos) << decoded.out;
            EXPECT_EQ(decoded.out.find("NOT VALID"), std::string::npos) << decoded.out;
        }
        const std::vector<double> signal = WideSamples(Made(clean));
        double peak = 0.0;
        for (const double x : signal) peak = std::max(peak, std::fabs(x));
        EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), c.levelDbfs, 0.1) << shown;
        if (c.snrDb == 0.0) continue;
        ASSERT_EQ(written.size(), signal.size()) << shown;
        std::vector<double> noise;
        for (std::size_t i = 0; i < signal.size(); ++i) noise.push_back(written[i] - signal[i]);
        const double snr = 10.0 * std::log10(MeanSquare(signal) / (MeanSquare(noise) - 1.0 / 12.0));
        // The rounding costs at most 1 dB of what was asked.
        EXPECT_GE(snr, c.snrDb - 1.5) << shown;
        EXPECT_LE(snr, c.snrDb + 0.3) << shown;
    }
}

// A sample of calls of every standard, one file a standard, through the field's reference
// decoder, which prints the repeat tone as E. tools/five-tone-check runs all 1000 numbers.
TEST_F(ReceiverTestCli, ReferenceDecoderHearsEveryStandard) {
    if (!ReferenceDecoderInstalled()) GTEST_SKIP() << "multimon-ng and sox are not installed";
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"000", "710E0"}, {"123", "71E23"},   {"111", "71E1E"},   {"999", "719E9"},
        {"505", "71505"}, {"12345", "12345"}, {"11111", "1E1E1"}, {"90099", "90E9E"}};
    for (const char* standard : {"ZVEI1", "ZVEI2", "ZVEI3", "DZVEI", "CCIR", "EEA"}) {
        std::string expected;
        std::string samples;
        for (const auto& [number, tones] : calls) {
            ASSERT_EQ(RunCli({"alarm", number, "--tones", standard, "-o", "one.wav"}).exitCode, 0);
            samples += ReadText("one.wav").substr(kWaveHeaderBytes);
            expected += std::string(standard) + ": " + tones + "\n";
        }
        std::ofstream("calls.u8", std::ios::binary) << samples;
        const CliResult heard =
            RunShell(std::string("sox -D -t raw -r 44100 -e unsigned -b 8 -c 1 calls.u8 -t raw "
                                 "-r 22050 -e signed -b 16 - 2>/dev/null | multimon-ng -q -t raw "
                                 "-c -a ") +
                     standard + " -");
        ASSERT_EQ(heard.exitCode, 0) << heard.err;
        EXPECT_EQ(heard.out, expected) << standard;
    }
}

}  // namespace

}  // namespace quorvel
