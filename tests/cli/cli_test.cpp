#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "samples/telegram_modulator.h"
#include "sound/wave_file_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

// The WAVE file of a transmission of the given frames, as the panel writes it.
std::vector<std::uint8_t> ExpectedFile(const std::vector<std::vector<std::uint8_t>>& frames,
                                       bool locationFollowUp) {
    air::TelegramBuffer buffer{};
    std::size_t cell = 0;
    for (const auto& frame : frames) {
        for (const std::uint8_t nibble : frame) buffer[cell++] = nibble;
    }
    const std::vector<std::uint8_t> samples =
        samples::ModulateTelegrams(buffer, static_cast<int>(frames.size()), locationFollowUp);
    int error = 0;
    sound::WriteWaveFile("expected.wav", samples.data(), static_cast<std::uint32_t>(samples.size()),
                         error);
    return ReadFileBytes("expected.wav");
}

// A new fixture, and with it a new work directory, is made for each test, so files left by one
// test cannot satisfy the checks of another.
class CommandLineTest : public testing::Test {
protected:
    // Routes ALSA's "default" device into a raw file that every playback appends to, or to
    // nowhere (no sound device).
    void UseAlsaFilePlugin() {
        // The null slave discards the sound while the file plugin passes the raw samples to cat.
        // Appending with >> keeps the first playback when the device is opened a second time.
        std::ofstream("asound.conf")
            << "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
            << "  file \"|cat >> " << (directory.Path() / "played.raw").string()
            << "\"\n  format \"raw\"\n}\n";
        setenv("ALSA_CONFIG_PATH", (directory.Path() / "asound.conf").c_str(), 1);
    }
    void UseNoSoundDevice() {
        // A configuration without any definitions has no "default" device, so opening it fails on
        // a machine with a sound card too.
        std::ofstream("asound.conf") << "# no devices\n";
        setenv("ALSA_CONFIG_PATH", (directory.Path() / "asound.conf").c_str(), 1);
    }
    // The variable belongs to the whole test process and would otherwise reach the programs run by
    // later tests.
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

    ScopedWorkDirectory directory;
};

TEST_F(CommandLineTest, StatusFilesMatchTheKnownVectors) {
    ASSERT_EQ(RunCli({"status", "2", "-o", "x.wav"}).exitCode, 0);
    // At 1200 bit/s a bit takes 36.75 samples. The 68 bits, 20 of sync and 48 of the frame, make
    // 2499 samples, and the 44-byte header brings the file to 2543.
    EXPECT_EQ(fs::file_size("x.wav"), 2543u);
    EXPECT_EQ(Crc32(ReadFileBytes("x.wav")), 0x22C20B41u);

    ASSERT_EQ(RunCli({"status", "2", "--follow-up", "-o", "y.wav"}).exitCode, 0);
    // The follow-up adds a second frame of 48 bits, which is 1764 bytes more than the file above.
    EXPECT_EQ(fs::file_size("y.wav"), 4307u);
    EXPECT_EQ(Crc32(ReadFileBytes("y.wav")), 0x84B5F672u);
}

TEST_F(CommandLineTest, OptionsSetThePanelFields) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::vector<std::uint8_t>> frames;
        bool locationFollowUp;
    };
    const Case cases[] = {
        {{"status", "2", "--to-vehicle"}, {{3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xF, 2, 7}}, false},
        {{"status", "2", "--follow-up", "12"},
         {{3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xD, 0xD, 7}, {2, 1, 2, 0xD, 4, 4, 4, 4, 4, 4, 0xB, 7}},
         true},
        {{"text", "ABC"},
         {{3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF, 0, 1}, {2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE, 0, 1}},
         false},
        {{"text", "\xC3\x84\xC3\xA4z"},  // "Ääz" typed in UTF-8: the bytes C4 E4 7A
         {{3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF, 0, 1},
          {2, 0, 4, 0xC, 4, 0xE, 0xA, 7, 0xA, 0xE, 1, 2}},
         false},
        // Any vehicle's address; the follow-up carries the country code too.
        {{"status", "2", "--bos", "6", "--country", "4"},
         {{6, 4, 5, 2, 7, 1, 6, 1, 2, 0xD, 0xA, 1}},
         false},
        {{"status", "2", "--bos", "f", "--country", "4"},
         {{0xF, 4, 5, 2, 7, 1, 6, 1, 2, 0xD, 0xA, 4}},
         false},
        {{"status", "2", "--follow-up", "12", "--bos", "6", "--country", "4"},
         {{6, 4, 5, 2, 7, 1, 6, 1, 0xA, 0xD, 8, 7}, {2, 1, 2, 4, 4, 4, 4, 4, 4, 4, 0xA, 5}},
         true},
        {{"text", "ABC", "--bos", "6", "--country", "4"},
         {{6, 4, 5, 2, 7, 1, 6, 1, 0xA, 0xF, 5, 1}, {2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE, 0, 1}},
         false},
        {{"text", "ABC", "--no-bk"},
         {{3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xE, 7, 7}, {2, 0, 1, 4, 2, 4, 3, 4, 0xA, 0xE, 0, 1}},
         false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", "cli.wav"});
        ASSERT_EQ(RunCli(args).exitCode, 0) << args[0] << " " << args[1];
        EXPECT_EQ(ReadFileBytes("cli.wav"), ExpectedFile(c.frames, c.locationFollowUp))
            << args[0] << " " << args[1];
    }
}

TEST_F(CommandLineTest, StandardOutputCarriesTheSameBytes) {
    // The first text literal is split after \x9C because the b that follows is a hex digit and
    // would be read as part of the escape.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"status", "F", "--vehicle", "1234"},
          std::vector<std::string>{"text",
                                   "\xC3\x9C"
                                   "bung L\xC3\xB6schzug"},
          std::vector<std::string>{"alarm", "112"}}) {
        std::vector<std::string> toFile = command;
        toFile.insert(toFile.end(), {"-o", "file.wav"});
        std::vector<std::string> toPipe = command;
        toPipe.insert(toPipe.end(), {"-o", "-"});
        ASSERT_EQ(RunCli(toFile).exitCode, 0);
        const CliResult piped = RunCli(toPipe);
        ASSERT_EQ(piped.exitCode, 0);
        const std::vector<std::uint8_t> file = ReadFileBytes("file.wav");
        // The header is compared too, so its size fields must be right even though a pipe cannot
        // be rewound to fill them in.
        EXPECT_EQ(std::vector<std::uint8_t>(piped.out.begin(), piped.out.end()), file);
        // With an output given, the default file must not appear.
        EXPECT_FALSE(fs::exists("TEMP.WAV"));
    }
}

TEST_F(CommandLineTest, WithoutOutputItWritesTempWavAndPlaysIt) {
    UseAlsaFilePlugin();
    const CliResult result = RunCli({"alarm", "123", "--standard"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::uint8_t> file = ReadFileBytes("TEMP.WAV");
    // The 44-byte header and 44100 samples, one second at 44.1 kHz.
    ASSERT_EQ(file.size(), 44144u);
    const std::vector<std::uint8_t> data(file.begin() + 44, file.end());
    const std::vector<std::uint8_t> played = ReadFileBytes("played.raw");
    // At least twice the data, not exactly, which leaves room for anything the device adds around
    // the calls.
    ASSERT_GE(played.size(), 2 * data.size());  // "Standard" plays the call twice
    EXPECT_TRUE(std::equal(data.begin(), data.end(), played.begin()));
    // Starting at the second byte skips the copy found at the beginning, so a match has to be
    // another playback.
    EXPECT_TRUE(std::search(played.begin() + 1, played.end(), data.begin(), data.end()) !=
                played.end());
}

TEST_F(CommandLineTest, PlaybackFailureIsReported) {
    UseNoSoundDevice();
    const CliResult result = RunCli({"status", "2"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(LineCount(result.err), 1);
    EXPECT_NE(result.err.find("playback"), std::string::npos) << result.err;
    // The file is written in full before playback is tried, so it remains after the failure.
    EXPECT_EQ(fs::file_size("TEMP.WAV"), 2543u);
}

TEST_F(CommandLineTest, FileThatCannotBeCreatedNamesPathAndReason) {
    const CliResult result = RunCli({"status", "2", "-o", "missing/x.wav"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quorvel-cli: cannot write missing/x.wav: No such file or directory\n");
}

// Messages that cannot be written end decode: a full disk with one line and exit 1, a reader
// that has gone away quietly with the status of the pipe's signal, even when the signal is
// ignored.
TEST_F(CommandLineTest, DecodeChecksItsOutput) {
    ASSERT_EQ(RunCli({"status", "3", "-o", "x.wav"}).exitCode, 0);
    // A pipe whose one reader has closed it: every write to fd 5 fails.
    const std::string closedPipe = "mkfifo p; exec 4<>p 5>p; exec 4<&-; ";
    struct OutputCase {
        const char* what;
        std::string script;
        int exitCode;
        std::string error;
    };
    const OutputCase cases[] = {
        {"full disk", "\"$CLI\" decode x.wav >/dev/full", 1,
         "quorvel-cli: cannot write the messages to standard output: No space left on device\n"},
        {"closed pipe", closedPipe + "\"$CLI\" decode x.wav >&5", 128 + SIGPIPE, ""},
        {"closed pipe, its signal ignored", closedPipe + "trap '' PIPE; \"$CLI\" decode x.wav >&5",
         128 + SIGPIPE, ""},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove("p");
        const CliResult result = RunShell(c.script);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.error);
    }
}

TEST_F(CommandLineTest, UsageErrorsGiveOneLineAndExit2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"status"},
        {"status", "G"},
        {"status", "a\r\nb"},  // what is quoted back stays on the one line
        {"status", "10"},
        {"status", "2", "--bogus"},
        {"status", "2", "--location", "123"},
        {"status", "2", "--vehicle", "12345"},
        {"status", "2", "--follow-up", "123"},
        {"status", "2", "--bos", "12"},
        {"status", "2", "--bos", ""},
        {"text", "A", "--country", "G"},
        {"alarm", "1", "--bos", "3"},  // a five-tone call has no FMS address
        {"status", "2", "-o", "-", "--play"},
        {"status", "2", "--play"},
        {"text"},
        {"text", std::string(100, 'x')},
        {"text", std::string(50, 'x') + std::string(25, '\xC3') + "\xA9"},  // not UTF-8
        {"text", "snow \xE2\x98\x83"},  // U+2603 has no byte in code page 1252
        {"alarm", "1234"},
        // the one-shot that listens for the acknowledgement sends the plain status only
        {"status", "3", "--await-ack", "-o", "x.wav"},
        {"status", "3", "--await-ack", "--follow-up", "1"},
        {"status", "3", "--await-ack", "--to-vehicle"},
        {"status", "3", "--await-ack", "--retries", "21"},
        {"status", "3", "--retries", "2"},
        {"status", "3", "--device", "hw:1"},
        {"text", "A", "--await-ack"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CliResult result = RunCli(args);
        const std::string shown = args.empty() ? "(none)" : args.back();
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(LineCount(result.err), 1) << shown << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << shown;
        EXPECT_FALSE(fs::exists("TEMP.WAV")) << shown;
    }
}

TEST_F(CommandLineTest, LimitsCountCodePageBytes) {
    std::string text;
    for (int i = 0; i < 99; ++i) text += "\xC3\xA9";  // 99 times "é": 198 UTF-8 bytes, 99 in 1252
    ASSERT_EQ(RunCli({"text", text, "-o", "long.wav"}).exitCode, 0);
    // The header, 26 frames of 48 bits at 1764 samples each, and 735 samples for the 20 bits of
    // sync: 46643 bytes in all.
    EXPECT_EQ(fs::file_size("long.wav"), 44u + 1764 * 26 + 735);
}

// Both answers go to standard output with exit code 0, although no command is given.
TEST_F(CommandLineTest, HelpAndVersion) {
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("status"), std::string::npos);
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quorvel-cli 1.0.0.1\n");
}

}  // namespace

}  // namespace quorvel
