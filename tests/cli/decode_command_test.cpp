// quorvel-cli decode end to end: the signal commands write the panel's files, decode reads
// them back from a file or standard input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sound/wave_file_writer.h"
#include "tests/support/cli_in_process.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

// Each test works in a directory of its own under the system's temporary directory and names files
// in it by full path through Path. The usual course is Make, which runs a signal command, and then
// RunCli with decode, given those bytes as standard input or the path of a file the test wrote.
class DecodeCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                // Test runs of other checkouts may share the directory: a random part
                // keeps their files apart.
                ("quorvel-decode-" + std::to_string(std::random_device{}()) + "-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Writes a signal with one of the signal commands and returns the file's bytes.
    std::string Make(std::vector<std::string> args) const {
        // One name for every signal: each call writes over the file of the one before, so a test
        // that needs two keeps the returned bytes.
        const std::string file = Path("signal.wav");
        args.push_back("-o");
        args.push_back(file);
        // EXPECT and not ASSERT, which returns without a value and so does not compile in a
        // function that returns a string.
        EXPECT_EQ(RunCli(args).exitCode, 0);
        std::ifstream stream(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path m_dir;
};

// `quorvel-cli text "ABC" -o - | quorvel-cli decode -` and the same for the other signals.
TEST_F(DecodeCommandTest, EverySignalFromStandardInput) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // The umlaut's literal ends after \x9C, since a hex escape would take the following b as one
    // more digit. With a follow-up the status heard is A, and the key 7 comes back from the
    // follow-up. The alarm number 123 gets 71 in front; the second 1 of 71123 goes out as the
    // repeat tone, hence 71R23.
    const Case cases[] = {
        {{"text", "ABC"},
         "FMS short text \"ABC\"  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle 7161  "
         "\"zum Fahrzeug\"  BK TKI1 TKI2  header check valid, text checks 1 of 1 valid"},
        {{"text",
          "\xC3\x9C"
          "bung"},
         "FMS short text \"\xC3\x9C"
         "bung\""},
        {{"status", "2"},
         "FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle "
         "7161  \"zur Leitstelle\"  BK TKI1 TKI2  check valid"},
        {{"status", "7", "--to-vehicle", "--no-bk", "--location", "9A", "--vehicle", "0815"},
         "FMS status 7 (Lagemeldung)  BOS 3 (BKA)  country D (Bayern 2)  location 9A  vehicle 0815 "
         " \"zum Fahrzeug\"  TKI1 TKI2  check valid"},
        {{"status", "7", "--follow-up", "12"},
         "FMS status A (Vorbertg Folge)  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle "
         "7161  \"zur Leitstelle\"  BK TKI1 TKI2  check valid  follow-up: key 7, location key code "
         "12 (sent without a check value)"},
        {{"alarm", "123"}, "0.000 s  ZVEI1 71123  tones 71R23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CliRun result = RunCli({"decode", "-"}, Make(c.args));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find(c.expected), std::string::npos) << result.out;
        // Exactly one line break: a signal decoded twice, or a false message beside the true one,
        // fails here.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    }
}

TEST_F(DecodeCommandTest, JsonOneObjectPerLineInOrderOfTime) {
    // 55 is filled up on the right, so the call is 71 and 550; the second 5 goes out as the repeat
    // tone, hence "715R0".
    const std::string alarm = Make({"alarm", "55", "--standard"});
    std::ofstream(Path("alarm.wav"), std::ios::binary) << alarm;
    const CliRun result = RunCli({"decode", "--json", Path("alarm.wav")});
    EXPECT_EQ(result.exitCode, 0);
    // The file holds the call once; "Standard" only plays it twice.
    EXPECT_EQ(result.out,
              "{\"type\":\"five_tone\",\"standard\":\"ZVEI1\",\"time\":0.0,\"digits\":\"71550\","
              "\"tones\":\"715R0\","
              "\"valid\":true}\n");

    // The quotes in the text have to be escaped in JSON, while text_hex gives the bytes in code
    // page 1252: C4 for the umlaut, 20 for the space, 22 78 22 for the quoted x.
    const CliRun text = RunCli({"decode", "--json", "-"}, Make({"text", "\xC3\x84 \"x\""}));
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("\"text\":\"\xC3\x84 \\\"x\\\"\",\"text_hex\":\"C420227822\""),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\"valid\":true}\n"), std::string::npos);
}

// --format multimon: the field decoder's lines; --json is short for --format json.
TEST_F(DecodeCommandTest, Formats) {
    const std::string status = Make({"status", "2"});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;
    };
    // The output is compared whole; 0x52 stands beside its decimal value 082. The last two are
    // usage errors: --json together with --format, even when both ask for JSON, and --format with
    // nothing but the - for standard input after it.
    const Case cases[] = {
        {{"decode", "--format", "multimon", "-"},
         0,
         "FMS: 1fd2161725d3 (3=BKA           \td=Bayern 2        \tOrt 0x52=082\tFZG 7161\t"
         "Status 2=Bereit Wache  \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n"},
        {{"decode", "--format", "text", "-"},
         0,
         "0.000 s  FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  "
         "vehicle 7161  \"zur Leitstelle\"  BK TKI1 TKI2  check valid\n"},
        {{"decode", "--format", "Multimon", "-"},  // names are taken in any case
         0,
         "FMS: 1fd2161725d3 (3=BKA           \td=Bayern 2        \tOrt 0x52=082\tFZG 7161\t"
         "Status 2=Bereit Wache  \t0=FZG->LST\t3=IV (mit NA,mit SIGNAL)\t) CRC correct\n"},
        {{"decode", "--format", "json", "--json", "-"}, 2, ""},
        {{"decode", "--format", "-"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const CliRun result = RunCli(c.args, status);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(RunCli({"decode", "--format", "json", "-"}, status).out,
              RunCli({"decode", "--json", "-"}, status).out);
    // 71100 repeats two digits, and this format writes the repeat tone as E: 7, 1, E for the
    // second 1, 0, E for the second 0.
    const CliRun alarm = RunCli({"decode", "--format", "multimon", "-"}, Make({"alarm", "100"}));
    EXPECT_EQ(alarm.out, "ZVEI1: 71E0E\n");
}

// The raw samples receivers pipe: signed 16-bit mono, 22050 Hz unless --rate says otherwise.
TEST_F(DecodeCommandTest, RawInputAtTheDefaultAndAGivenRate) {
    panel::DetachedPanel panel;
    // The samples come straight from the panel, not from a file, so that Record can render them at
    // the rate under test.
    const std::vector<std::uint8_t> samples = StatusSamples(panel, 5);
    for (const int rate : {22050, 8000}) {
        SCOPED_TRACE(rate);
        Channel channel;
        channel.samplesPerSecond = rate;
        const std::vector<std::uint8_t> wave = WaveBytes(Record(samples, channel), 16, 1);
        // Raw input has no header: the first 44 bytes are cut off, and decode then knows the rate
        // from --rate or its default alone.
        const std::string raw(wave.begin() + 44, wave.end());
        std::vector<std::string> args = {"decode", "--raw", "-"};
        // At 22050 the option is left out, so this pass proves the default; with a wrong default
        // the status would be read at the wrong speed.
        if (rate != 22050) args = {"decode", "--raw", "--rate", std::to_string(rate), "-"};
        const CliRun result = RunCli(args, raw);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("FMS status 5"), std::string::npos) << result.out;
    }
}

TEST_F(DecodeCommandTest, NothingValidOrUnreadableInputExitsWithOne) {
    const std::string silence(44 + 8000, '\x80');
    // A real file's header followed by 8000 bytes of 0x80, the zero line of unsigned 8-bit sound:
    // the file opens as WAVE and holds no signal to find.
    std::string wave = Make({"status", "1"}).substr(0, 44) + std::string(8000, '\x80');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        const char* message;
    };
    std::ofstream(Path("notwave.wav"), std::ios::binary) << "This is plain text, not a sound file.";
    // The same file at rates outside the range decode takes: the header's rate and byte rate.
    auto atRate = [&](std::uint32_t rate) {
        // Offsets 24 and 28 hold the sample rate and the bytes per second, equal here with one
        // byte per sample. Both are written low byte first: 4000 is 0xFA0, so A0 0F 00 00.
        std::string file = Make({"status", "1"});
        for (const std::size_t offset : {24u, 28u}) {
            for (std::size_t i = 0; i < 4; ++i)
                file[offset + i] = static_cast<char>(rate >> (8 * i));
        }
        return file;
    };
    // A rate out of range in a file's header is a fault of the input and exits with 1; in --rate
    // it is a usage error and exits with 2, as the next test shows. 8000 and 192000 are the ends
    // of the range and are accepted, so their empty input is merely "nothing valid decoded".
    const Case cases[] = {
        {"Silence", {"decode", "-"}, wave, "nothing valid decoded"},
        {"EmptyInput", {"decode"}, "", "standard input: not a RIFF/WAVE file"},
        {"NotWave", {"decode", Path("notwave.wav")}, "", "notwave.wav: not a RIFF/WAVE file"},
        {"Missing", {"decode", Path("missing.wav")}, "", "cannot open"},
        {"Directory", {"decode", m_dir.string()}, "", "is a directory"},
        {"WaveAt4000", {"decode", "-"}, atRate(4000), "unsupported sample rate 4000 Hz"},
        {"WaveAt384000", {"decode", "-"}, atRate(384000), "unsupported sample rate 384000 Hz"},
        {"RawAtTheLowestRate",
         {"decode", "--raw", "--rate", "8000", "-"},
         "",
         "nothing valid decoded"},
        {"RawAtTheHighestRate",
         {"decode", "--raw", "--rate", "192000", "-"},
         "",
         "nothing valid decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun result = RunCli(c.args, c.input);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(DecodeCommandTest, UsageErrorsExitWithTwo) {
    // 7999 and 192001 lie one beyond each end of the range. --rate without --raw is refused, since
    // a WAVE file states its own rate; "fms," leaves an empty name after the comma.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"decode", "--rate", "8000", "-"},
          std::vector<std::string>{"decode", "--raw", "--rate", "4000", "-"},
          std::vector<std::string>{"decode", "--raw", "--rate", "7999", "-"},
          std::vector<std::string>{"decode", "--raw", "--rate", "192001", "-"},
          std::vector<std::string>{"decode", "--raw", "--rate", "fast", "-"},
          std::vector<std::string>{"decode", "--loud", "-"},
          std::vector<std::string>{"decode", "--signals", "fm", "-"},
          std::vector<std::string>{"decode", "--signals", "fms,", "-"},
          std::vector<std::string>{"decode", "a.wav", "b.wav"}}) {
        SCOPED_TRACE(args[1]);
        const CliRun result = RunCli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("quorvel-cli: "), std::string::npos);
    }
}

// --signals: only the families named are listened for, whatever else the input holds.
TEST_F(DecodeCommandTest, SignalsChoosesTheFamiliesListenedFor) {
    struct Case {
        std::vector<std::string> signal;
        const char* signals;
        std::vector<const char*> heard;  // one line each
    };
    const char* status = "FMS status 2";
    const char* call = "ZVEI1 71123";
    const char* siren = "siren feuer";
    const char* pager = "POCSAG 1200  RIC 1234567A";
    // Sent with a siren, the alarm holds the call twice and then the siren, so listening for all
    // families gives three lines.
    const std::vector<std::string> alarm{"alarm", "123", "--siren", "feuer"};
    const std::vector<std::string> pocsag{"pocsag", "1234567", "Probe", "--rate", "1200"};
    const Case cases[] = {
        {{"status", "2"}, "fms", {status}},
        {{"status", "2"}, "five-tone,siren,pocsag", {}},
        {alarm, "fms,five-tone,siren,pocsag", {call, call, siren}},
        {alarm, "five-tone", {call, call}},
        {alarm, "siren", {siren}},
        {pocsag, "pocsag", {pager}},
        {pocsag, "fms,five-tone,siren", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal[0] + " --signals " + c.signals);
        const CliRun result = RunCli({"decode", "--signals", c.signals, "-"}, Make(c.signal));
        EXPECT_EQ(result.exitCode, c.heard.empty() ? 1 : 0) << result.err;
        std::istringstream lines(result.out);
        std::string line;
        for (const char* heard : c.heard) {
            ASSERT_TRUE(std::getline(lines, line)) << result.out;
            EXPECT_NE(line.find(heard), std::string::npos) << line;
        }
        // A further line would be a message beyond the expected ones.
        EXPECT_FALSE(std::getline(lines, line)) << result.out;
    }
}

// --measure adds the measurements to the line and to the JSON object, which stays one object.
TEST_F(DecodeCommandTest, MeasureAddsTheFiguresInTextAndJson) {
    struct Case {
        std::vector<std::string> signal;
        const char* text;
        const char* json;
    };
    // The JSON fragments reach past the figure to its neighbours, so they also fix the order of
    // the fields. The closing }} ends the measurements and then the message, which makes them the
    // last field.
    const Case cases[] = {
        {{"status", "3"},
         "  measured: 1200.0 ± 0.1 Bd (",
         ",\"bit_rate_uncertainty\":0.08,\"bit_rate_ppm\":25,\"mark_hz\":1200.0,"},
        {{"alarm", "123"},
         "; sequence 350.0 ± 0.1 ms pass",
         "\"sequence_ms\":350.0,\"sequence_ms_uncertainty\":0.1,\"sequence_pass\":true}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal[0]);
        const std::string wave = Make(c.signal);
        const CliRun text = RunCli({"decode", "--measure"}, wave);
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
        const CliRun json = RunCli({"decode", "--measure", "--json"}, wave);
        EXPECT_NE(json.out.find(c.json), std::string::npos) << json.out;
        EXPECT_EQ(json.out.back(), '\n');
        // The first line break is also the last character, so there is one object on one line.
        EXPECT_EQ(json.out.find('\n'), json.out.size() - 1);
        EXPECT_EQ(RunCli({"decode"}, wave).out.find("measure"), std::string::npos);
    }
}

// Every figure noise can move states its uncertainty beside it, worked out from the signal:
// noise widens it, and the true value lies within it.
TEST_F(DecodeCommandTest, MeasuredFiguresStateUncertaintiesThatNoiseWidens) {
    struct Case {
        std::vector<std::string> signal;
        const char* type;
        // Figures with their true values; the other figures must state an uncertainty too.
        std::map<std::string, double> truths;
        std::vector<std::string> others;
        // A figure whose uncertainty noise must widen (a siren's tones' rests hold the other
        // tone, which outweighs this noise).
        std::string widens;
    };
    const Case cases[] = {
        {{"status", "3"},
         "fms_status",
         {{"bit_rate", 1200.0}, {"mark_hz", 1200.0}, {"space_hz", 1800.0}, {"twist_db", 0.0}},
         {"level_dbfs", "snr_db"},
         "space_hz"},
        {{"alarm", "123"}, "five_tone", {{"sequence_ms", 350.0}}, {}, "sequence_ms"},
        {{"alarm", "123", "--call", "--siren", "feuer"},
         "siren",
         {{"base_hz", 675.0}, {"upper_hz", 1240.0}, {"twist_db", 0.0}, {"duration_ms", 5000.0}},
         {"base_level_dbfs", "upper_level_dbfs", "after_call_ms"},
         "duration_ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal[0] + " " + c.type);
        // Runs the whole path once: the signal with the extra options, decode, then the
        // measurements of the first message of the wanted type, since a recording with a call and
        // a siren holds several. Without such a message it returns null, which the ASSERT below
        // catches.
        auto measure = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = c.signal;
            args.insert(args.end(), extra.begin(), extra.end());
            std::istringstream lines(RunCli({"decode", "--measure", "--json"}, Make(args)).out);
            for (std::string line; std::getline(lines, line);) {
                const nlohmann::json message = nlohmann::json::parse(line);
                if (message.at("type") == c.type) return message.at("measure");
            }
            return nlohmann::json();
        };
        // Both runs use the same level, so noise is their one difference, and the fixed seed makes
        // the noise the same at each run.
        const nlohmann::json clean = measure({"--level", "-6"});
        const nlohmann::json noisy = measure({"--level", "-6", "--snr", "15", "--snr-seed", "3"});
        ASSERT_TRUE(clean.is_object() && noisy.is_object());
        // Within the uncertainty and the half step of the figure's last place.
        auto expectWithin = [](const nlohmann::json& figures, const std::string& key,
                               double truth) {
            // Names ending in ms and snr_db are given to one decimal place, so rounding alone may
            // shift them by 0.05; the others are held to 0.005. 350.0 ms with an uncertainty of
            // 0.1 may thus miss the true value by 0.15.
            const double halfStep = key.ends_with("ms") || key == "snr_db" ? 0.05 : 0.005;
            EXPECT_NEAR(figures.at(key).get<double>(), truth,
                        figures.at(key + "_uncertainty").get<double>() + halfStep)
                << key;
        };
        for (const auto& [key, truth] : c.truths) {
            expectWithin(noisy, key, truth);
            // Equal is allowed here, as a stated uncertainty is rounded and may not move; the
            // figure in widens has to grow strictly.
            EXPECT_GE(noisy.at(key + "_uncertainty"), clean.at(key + "_uncertainty")) << key;
        }
        EXPECT_GT(noisy.at(c.widens + "_uncertainty"), clean.at(c.widens + "_uncertainty"));
        for (const std::string& key : c.others) EXPECT_GT(noisy.at(key + "_uncertainty"), 0.0);
        // type is a char pointer; without std::string the comparison would be of addresses, not
        // text.
        if (c.type == std::string("five_tone")) {
            for (const nlohmann::json& tone : noisy.at("tones")) {
                // Five tones of 70 ms make the 350 ms of the whole sequence.
                expectWithin(tone, "ms", 70.0);
                EXPECT_GT(tone.at("hz_uncertainty"), 0.0);
            }
        }
    }
}

// A recording of a channel: a vehicle's status acknowledged after 300 ms, a status sent three
// times without an acknowledgement, and a telegram to a vehicle answered by its unit.
TEST_F(DecodeCommandTest, HandshakesArePairedInEveryFormat) {
    std::string samples;
    auto append = [&](std::vector<std::string> args) {
        // Drops each file's 44-byte header, which would otherwise sound as samples between the
        // telegrams.
        samples += Make(std::move(args)).substr(44);
    };
    auto silence = [&](double seconds) {
        // One byte per sample, at the zero line: 0.5 s are 22050 bytes of 0x80.
        samples += std::string(static_cast<std::size_t>(seconds * 44100), '\x80');
    };
    // A telegram lasts 0.057 s, which gives the times below: status 3 at 0.500 s, its
    // acknowledgement at 0.857 s, status 5 at 3.413, 5.970 and 8.527 s, the telegram to vehicle
    // 1234 at 11.083 s, its answer at 11.240 s and status 9 at 12.297 s. A changed pause moves
    // everything after it.
    silence(0.5);
    append({"status", "3"});
    silence(0.3);
    append({"status", "3", "--to-vehicle"});
    // Pauses of 2.5 s outlast the window of 2.0 s, so each sending is reported as not acknowledged
    // before the next telegram begins.
    for (int i = 0; i < 3; ++i) {
        silence(2.5);
        append({"status", "5"});
    }
    silence(2.5);
    append({"status", "2", "--to-vehicle", "--vehicle", "1234"});
    silence(0.1);
    append({"status", "2", "--vehicle", "1234"});
    silence(1.0);  // less than the window: the last status is left open
    append({"status", "9"});
    silence(1.0);
    int error = 0;
    ASSERT_TRUE(sound::WriteWaveFile(Path("channel.wav"),
                                     reinterpret_cast<const std::uint8_t*>(samples.data()),
                                     static_cast<std::uint32_t>(samples.size()), error));

    const CliRun text = RunCli({"decode", Path("channel.wav")});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    std::vector<std::string> handshakes;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("FMS handshake");
        if (at != std::string::npos) handshakes.push_back(line);
    }
    // A missing acknowledgement is reported when the window closes: received at 3.413 s, ended at
    // 3.470 s, plus 2.0 s is 5.470 s. An interval runs from start to start, 2.5 s of pause and
    // 0.057 s of telegram. Comparing the whole list also shows that status 9, with 1 s of
    // recording after it, gets no line.
    const std::vector<std::string> expected = {
        "0.857 s  FMS handshake  status 3 (Einsatz Ab)  BOS 3  country D  location 52  vehicle "
        "7161  \"zur Leitstelle\"  received at 0.500 s, acknowledged after 300 ms",
        "5.470 s  FMS handshake  status 5 (Sprechwunsch)  BOS 3  country D  location 52  vehicle "
        "7161  \"zur Leitstelle\"  received at 3.413 s, not acknowledged within 2.0 s",
        "8.027 s  FMS handshake  status 5 (Sprechwunsch)  BOS 3  country D  location 52  vehicle "
        "7161  \"zur Leitstelle\"  received at 5.970 s, not acknowledged within 2.0 s  repeat 1, "
        "sent before at 3.413 s; intervals 2.557 s",
        "10.583 s  FMS handshake  status 5 (Sprechwunsch)  BOS 3  country D  location 52  vehicle "
        "7161  \"zur Leitstelle\"  received at 8.527 s, not acknowledged within 2.0 s  repeat 2, "
        "sent before at 3.413 s, 5.970 s; intervals 2.557 s, 2.557 s",
        "11.240 s  FMS handshake  status 2 (Einrucken/Abbr)  BOS 3  country D  location 52  "
        "vehicle 1234  \"zum Fahrzeug\"  received at 11.083 s, acknowledged after 100 ms",
    };
    EXPECT_EQ(handshakes, expected) << text.out;
    // The telegram's own line counts the repeats as well, not just the handshake's.
    EXPECT_NE(text.out.find("check valid  repeat 2\n"), std::string::npos) << text.out;

    const CliRun json = RunCli({"decode", "--json", Path("channel.wav")});
    // The delay runs from the end of the telegram to the start of the answer: 0.857 - 0.557 =
    // 0.300 s, given as 300 ms.
    EXPECT_NE(json.out.find("{\"type\":\"fms_handshake\",\"time\":0.857,\"received_time\":0.5,"
                            "\"status\":\"3\",\"bos\":\"3\","
                            "\"country\":\"D\",\"location\":\"52\",\"vehicle\":\"7161\","
                            "\"direction\":\"to_control_centre\",\"frame\":\"3D5271613DA6\","
                            "\"acknowledged\":true,\"ack_time\":0.857,\"ack_delay_ms\":300,"
                            "\"repeat\":0,\"attempt_times\":[0.5],\"repeat_intervals_s\":[]}\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"acknowledged\":false,\"ack_window_s\":2.0,\"repeated_within_"
                            "window\":false,\"repeat\":2,"
                            "\"attempt_times\":[3.413,5.97,8.527],"
                            "\"repeat_intervals_s\":[2.557,2.557]}\n"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(",\"valid\":true,\"repeat\":1}\n"), std::string::npos) << json.out;

    // The field decoder's lines stay as they are; handshakes come on lines of Quorvel's own.
    const CliRun multimon = RunCli({"decode", "--format", "multimon", Path("channel.wav")});
    EXPECT_NE(multimon.out.find("Quorvel: 0.857 s  FMS handshake  status 3"), std::string::npos)
        << multimon.out;

    // In a wider window each repeat comes before the window has passed; the last one's
    // window outlasts the recording, so it is left open.
    const CliRun wide = RunCli({"decode", "--ack-window", "5", Path("channel.wav")});
    // With 5 s the window of the first status 5 stays open until 8.470 s; its repeat at 5.970 s
    // comes first and closes it.
    EXPECT_NE(wide.out.find("5.970 s  FMS handshake  status 5 (Sprechwunsch)  BOS 3  country D  "
                            "location 52  vehicle 7161  \"zur Leitstelle\"  received at 3.413 s, "
                            "not acknowledged before its repeat\n"),
              std::string::npos)
        << wide.out;
    // The last sending ends at 8.583 s, so its window would close at 13.583 s, after the
    // recording's end at 13.353 s.
    EXPECT_EQ(wide.out.find("received at 8.527 s"), std::string::npos) << wide.out;
    EXPECT_EQ(RunCli({"decode", "--ack-window", "0", Path("channel.wav")}).exitCode, 2);
}

}  // namespace

// --measure judges each figure against its limit: a fault fails exactly its own figure, in
// JSON and on the text line, and a sound signal fails none.
TEST_F(DecodeCommandTest, MeasureFailsExactlyTheFiguresOutsideTheirLimits) {
    // fails has one set per message, in the order heard, so it also fixes the number of messages:
    // {{}} is one message with no failed figure, {{}, {}, {}} three of them.
    struct Case {
        std::vector<std::string> signal;
        std::vector<std::string> decodeArgs;
        // Per message heard, the verdicts that fail.
        std::vector<std::set<std::string>> fails;
        const char* failText;  // on the text line, or nullptr when nothing fails
    };
    // The values lie on both sides of the limits: an offset of 0.3 passes and 1 fails, a twist of
    // 2 passes and 6 fails with either sign. In "ppm) FAIL, tones" the verdict stands before the
    // tones, so it belongs to the bit rate.
    const Case cases[] = {
        {{"status", "3"}, {}, {{}}, nullptr},
        {{"status", "3", "--offset", "1"}, {}, {{"bit_rate_pass"}}, "ppm) FAIL, tones"},
        {{"status", "3", "--offset", "-1"}, {}, {{"bit_rate_pass"}}, "ppm) FAIL"},
        {{"status", "3", "--twist", "-6"}, {}, {{"twist_pass"}}, "twist -6.0 ± 0.1 dB FAIL"},
        {{"status", "3", "--twist", "6"}, {}, {{"twist_pass"}}, "twist +6.0 ± 0.1 dB FAIL"},
        {{"status", "3", "--twist", "2"}, {}, {{}}, nullptr},
        {{"status", "3", "--offset", "0.3"}, {}, {{}}, nullptr},
        // Each standard's sequence is five of its own tones.
        {{"alarm", "123", "--tones", "CCIR"}, {"--tones", "CCIR"}, {{}}, nullptr},
        {{"alarm", "123", "--standard", "--siren", "feuer", "--call"}, {}, {{}, {}, {}}, nullptr},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& arg : c.signal) name += arg + " ";
        SCOPED_TRACE(name);
        const std::string wave = Make(c.signal);
        std::vector<std::string> args = {"decode", "--measure", "--json"};
        args.insert(args.end(), c.decodeArgs.begin(), c.decodeArgs.end());
        std::istringstream lines(RunCli(args, wave).out);
        std::vector<std::set<std::string>> fails;
        for (std::string line; std::getline(lines, line);) {
            // at throws if a message has no measure, so one without measurements cannot count as
            // passed.
            const nlohmann::json measure = nlohmann::json::parse(line).at("measure");
            std::set<std::string> failed;
            for (const auto& [key, value] : measure.items()) {
                // Verdicts are the keys that end in _pass; the test on the name comes first, since
                // get<bool> throws when it meets a number.
                if (key.ends_with("_pass") && !value.get<bool>()) failed.insert(key);
            }
            fails.push_back(failed);
        }
        // Equal sets mean no verdict too many and none too few: a fault that spoils a second
        // figure fails the test.
        EXPECT_EQ(fails, c.fails);
        // The third argument is --json; without it the same recording is decoded to text.
        args.erase(args.begin() + 2);
        const std::string text = RunCli(args, wave).out;
        if (c.failText) {
            EXPECT_NE(text.find(c.failText), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
        }
    }
}

}  // namespace quorvel
