// The command line takes values only as they can be sent as typed, and every error says
// what is wrong: the value quoted (cut to a readable length), the system's reason, the real
// fault of the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/cli/cli_runner.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so each gets a work directory of its own. Tests
// name files relative to it and list it afterwards; a file left by one cannot upset another.
class CommandLineValues : public testing::Test {
protected:
    ScopedWorkDirectory directory;
};

// Short forms mean the number they spell, left-padded, as the full form does.
TEST_F(CommandLineValues, ShortNumbersAreLeftPadded) {
    struct Case {
        Args typed;
        Args meant;
    };
    // The pairs cover padding on the left ("1" is 0001), lower case ("7a" is 007A, padded and in
    // upper case) and an empty alarm number, which counts as none given.
    const Case cases[] = {
        {{"status", "2", "--vehicle", "1"}, {"status", "2", "--vehicle", "0001"}},
        {{"status", "2", "--vehicle", "123"}, {"status", "2", "--vehicle", "0123"}},
        {{"status", "2", "--vehicle", "7a"}, {"status", "2", "--vehicle", "007A"}},
        {{"status", "2", "--location", "5"}, {"status", "2", "--location", "05"}},
        {{"status", "2", "--follow-up", "7"}, {"status", "2", "--follow-up", "07"}},
        {{"alarm", ""}, {"alarm"}},
    };
    for (const Case& c : cases) {
        Args typed = c.typed, meant = c.meant;
        typed.insert(typed.end(), {"-o", "typed.wav"});
        meant.insert(meant.end(), {"-o", "meant.wav"});
        ASSERT_EQ(RunCli(typed).exitCode, 0) << typed.back();
        ASSERT_EQ(RunCli(meant).exitCode, 0);
        EXPECT_EQ(ReadFileBytes("typed.wav"), ReadFileBytes("meant.wav")) << c.typed.back();
        // Two empty files would also compare equal, so the match above counts only with bytes in
        // the file.
        EXPECT_FALSE(ReadFileBytes("typed.wav").empty());
    }
    // The = between a short option and its attached value is dropped, not taken as the first
    // character of the file name.
    ASSERT_EQ(RunCli({"status", "2", "-o=attached.wav"}).exitCode, 0);
    // 2543 bytes are the 44-byte header and 2499 samples of one byte, 0.0567 s at 44100 samples a
    // second. A change to the signal's length changes this number.
    EXPECT_EQ(ReadFileBytes("attached.wav").size(), 2543u);
    EXPECT_FALSE(fs::exists("=attached.wav"));
}

// What cannot be sent as typed is a usage error that names the option and the value.
TEST_F(CommandLineValues, ValuesThatCannotBeSentAsTypedAreRefused) {
    struct Case {
        Args args;
        const char* message;
    };
    // --vehicle needs at least one digit, so "" is refused, while --follow-up may have none. "-1"
    // and " 5" must reach the check as values, neither read as an option nor trimmed. Four alarm
    // digits fall between the lengths allowed, up to 3 and exactly 5.
    const Case cases[] = {
        {{"status", "2", "--vehicle", ""}, "--vehicle takes 1 to 4 hex digits, not \"\""},
        {{"status", "2", "--vehicle", "12345"}, "--vehicle takes 1 to 4 hex digits, not \"12345\""},
        {{"status", "2", "--vehicle", "0x12"}, "--vehicle takes 1 to 4 hex digits, not \"0x12\""},
        {{"status", "2", "--location", "ZZ"}, "--location takes 1 to 2 hex digits, not \"ZZ\""},
        {{"status", "2", "--location", "-1"}, "--location takes 1 to 2 hex digits, not \"-1\""},
        {{"status", "2", "--location", " 5"}, "--location takes 1 to 2 hex digits, not \" 5\""},
        {{"status", "2", "--follow-up", "123"}, "--follow-up takes 0 to 2 hex digits, not \"123\""},
        {{"alarm", "abc"},
         "the alarm number takes 0 to 3 digits 0 to 9, or five digits for a whole call, not "
         "\"abc\""},
        {{"alarm", "12a"},
         "the alarm number takes 0 to 3 digits 0 to 9, or five digits for a whole call, not "
         "\"12a\""},
        {{"alarm", "1234"},
         "the alarm number takes 0 to 3 digits 0 to 9, or five digits for a whole call, not "
         "\"1234\""},
        {{"text", "hi", "--follow-up"},
         "--follow-up does nothing for text (it is an option of status)"},
        {{"alarm", "--follow-up", "12"},
         "--follow-up does nothing for alarm (it is an option of status)"},
        {{"decode", "--raw", "--rate", "1e4"}, "--rate: takes a plain whole number, not \"1e4\""},
        {{"decode", "--raw", "--rate", "+22050"},
         "--rate: takes a plain whole number, not \"+22050\""},
        {{"decode", "--raw", "--rate", "22050.0"},
         "--rate: takes a plain whole number, not \"22050.0\""},
        {{"status", "2", "-o="}, "-o needs a file name"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.err, "quorvel-cli: " + std::string(c.message) + " (see quorvel-cli " +
                                  c.args[0] + " --help)\n");
        // The run leaves cli.err and cli.out behind; another name in the list means that a refused
        // command still wrote a file.
        EXPECT_TRUE(DirectoryListing() == (std::vector<std::string>{"cli.err", "cli.out"}))
            << c.message << ": something was written";
    }
}

// Builds 59 bytes: 12 of RIFF header, 24 of format chunk (PCM, mono, 0xAC44 = 44100 Hz, 8 bits),
// 11 of LIST chunk, 12 of data chunk. RIFF pads odd chunks to an even length, but here "data"
// follows "abc" directly, so a reader that skips a pad byte lands on "ata" instead of a chunk
// name.
std::vector<std::uint8_t> WaveWithOddChunkWithoutPad() {
    std::vector<std::uint8_t> file = {'R',  'I',  'F', 'F', 0,    0,    0, 0,   'W', 'A', 'V', 'E',
                                      'f',  'm',  't', ' ', 16,   0,    0, 0,   1,   0,   1,   0,
                                      0x44, 0xAC, 0,   0,   0x44, 0xAC, 0, 0,   1,   0,   8,   0,
                                      'L',  'I',  'S', 'T', 3,    0,    0, 0,   'a', 'b', 'c', 'd',
                                      'a',  't',  'a', 4,   0,    0,    0, 128, 128, 128, 128};
    // The RIFF size leaves out the first 8 bytes: 59 - 8 = 51, which fits in one byte.
    file[4] = static_cast<std::uint8_t>(file.size() - 8);
    return file;
}

// Each error names its reason: the system's message, the real fault, the value cut short.
TEST_F(CommandLineValues, ErrorsNameTheirReason) {
    // The vector is a temporary that lives until the end of the statement, long enough for write;
    // 59 is its size and has to follow any change to it. The stream is a temporary too, so the
    // file is closed before the program reads it.
    std::ofstream("odd.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(WaveWithOddChunkWithoutPad().data()), 59);
    std::ofstream("no-device.conf") << "# no devices\n";
    const std::string longKey(128000, 'x');
    struct Case {
        const char* what;
        Args args;
        int exitCode;
        std::string line;
    };
    // Offsets count bytes from 0: in "ab\xC3(c" the byte at 2 opens a two-byte character that "("
    // cannot complete. E2 98 83 is valid UTF-8 for U+2603, so that text is refused for its code
    // page instead. A long value shows 40 characters and then E2 80 A6, the ellipsis.
    const Case cases[] = {
        {"missing input",
         {"decode", "missing.wav"},
         1,
         "missing.wav: cannot open the file: No such file or directory"},
        {"directory as input", {"decode", "."}, 1, ".: is a directory"},
        {"odd chunk without its pad byte",
         {"decode", "odd.wav"},
         1,
         "odd.wav: the chunk \"LIST\" has an odd size (3) but no pad byte after it"},
        {"file in a missing directory",
         {"status", "2", "-o", "missing/x.wav"},
         1,
         "cannot write missing/x.wav: No such file or directory"},
        {"malformed UTF-8",
         {"text", "ab\xC3(c"},
         2,
         "the short text is not valid UTF-8 (byte 0xC3 at offset 2) (see quorvel-cli text --help)"},
        {"lone continuation byte",
         {"text", "\x80"},
         2,
         "the short text is not valid UTF-8 (byte 0x80 at offset 0) (see quorvel-cli text --help)"},
        {"character outside code page 1252",
         {"text", "snow \xE2\x98\x83"},
         2,
         "the short text holds \"\xE2\x98\x83\" (U+2603), which code page 1252 cannot represent "
         "(see quorvel-cli text --help)"},
        {"text too long",
         {"text", std::string(100, 'x')},
         2,
         "the short text takes at most 99 characters, not 100 (see quorvel-cli text --help)"},
        {"long value cut with an ellipsis",
         {"status", longKey},
         2,
         "KEY must be one hex digit 0 to F, not \"" + std::string(40, 'x') +
             "\xE2\x80\xA6\" (see quorvel-cli status --help)"},
        {"long umlauts cut between characters",
         {"status", std::string(60, 'a') + "\xC3\xA4\xC3\xA4"},
         2,
         "KEY must be one hex digit 0 to F, not \"" + std::string(40, 'a') +
             "\xE2\x80\xA6\" (see quorvel-cli status --help)"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(result.err, "quorvel-cli: " + c.line + "\n") << c.what;
    }

    // CLI11 repeats an unexpected argument whole; the line is cut all the same.
    const CliResult unexpected = RunCli({"status", "2", longKey});
    EXPECT_EQ(unexpected.exitCode, 2);
    EXPECT_EQ(LineCount(unexpected.err), 1);
    // The wording before the cut is CLI11's own, so the test holds to the length and the end of
    // the line: the last x, the ellipsis and the hint.
    EXPECT_LT(unexpected.err.size(), 500u);
    EXPECT_NE(unexpected.err.find("xxx\xE2\x80\xA6 (see quorvel-cli status --help)\n"),
              std::string::npos);

    // alsa-lib reads its configuration from the file this variable names; one without devices
    // makes opening the sound device fail whether or not the machine has a sound card. The
    // variable is set for this one run.
    setenv("ALSA_CONFIG_PATH", (directory.Path() / "no-device.conf").c_str(), 1);
    const CliResult noDevice = RunCli({"status", "2"});
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(noDevice.exitCode, 1);
    EXPECT_EQ(
        noDevice.err,
        "quorvel-cli: playback of TEMP.WAV failed: cannot open the sound device: No such file "
        "or directory\n");
}

// Each mistake gets one line that names it, and the hint names the command's own help: an
// unknown command with the nearest one, an option that does nothing for its command, a flag
// given a value, an option missing its value, a number no option takes.
TEST_F(CommandLineValues, EachMistakeIsNamed) {
    // A double ends near 1.8e308, so 400 nines overflow it.
    const std::string nines(400, '9');
    // 400 zeros after the point and then a 1 make 10^-401, below the smallest double above zero
    // (about 4.9e-324), so a plain conversion would turn the number into 0.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    struct Case {
        Args args;
        std::string line;
    };
    // "stat" and "decod" are close enough to a command for a suggestion, "frobnicate" is not.
    // After --vehicle the text "-o" counts as the next option, not as the value.
    std::vector<Case> cases = {
        {{"stat", "3"}, "unknown command \"stat\"; did you mean status? (see quorvel-cli --help)"},
        {{"decod", "x.wav"},
         "unknown command \"decod\"; did you mean decode? (see quorvel-cli --help)"},
        {{"frobnicate"}, "unknown command \"frobnicate\" (see quorvel-cli --help)"},
        {{"status", "3", "--vehicle", "-o", "x.wav"},
         "--vehicle needs a value (see quorvel-cli status --help)"},
        {{"status", "3", "--location"}, "--location needs a value (see quorvel-cli status --help)"},
        {{"text", "ABC", "--to-vehicle"},
         "--to-vehicle does nothing for text (it is an option of status) (see quorvel-cli text "
         "--help)"},
        {{"text", "ABC", "--no-tki2"},
         "--no-tki2 does nothing for text (it is an option of status) (see quorvel-cli text "
         "--help)"},
        {{"pocsag", "1A", "x", "--rate", "512", "--next", "99999999"},
         "--next: \"99999999\" is no RIC from 0 to 2097151 with an optional sub-address A to D "
         "(see quorvel-cli pocsag --help)"},
    };
    // The conditional picks the commands that do take the option. --no-bk followed by "1" is
    // reported for the option, not for the stray argument.
    for (const char* option : {"--vehicle", "--location", "--no-bk", "--to-vehicle"}) {
        cases.push_back({{"alarm", "123", option, "1"},
                         std::string(option) + " does nothing for alarm (it is an option of " +
                             (std::string(option) == "--to-vehicle" ? "status"
                              : std::string(option) == "--no-bk"    ? "status, text"
                                                                    : "status, text, vehicle") +
                             ") (see quorvel-cli alarm --help)"});
    }
    // CLI11 lets a flag carry a value after =, so --to-vehicle=false could pass for the flag left
    // out. Each value here is refused, even the empty one, which is quoted as "".
    for (const char* value : {"-1", "0", "no", "2", "false", ""}) {
        cases.push_back({{"status", "3", "--to-vehicle=" + std::string(value)},
                         "--to-vehicle is a flag and takes no value, not \"" + std::string(value) +
                             "\" (see quorvel-cli status --help)"});
    }
    // 0x4B0 is 1200, and +512 and 512.0 are 512, but a rate counts only in the three spellings the
    // message gives.
    for (const char* value : {"", "0x4B0", "+512", " 512", "512.0", "0"}) {
        cases.push_back({{"pocsag", "1A", "x", "--rate", value},
                         "--rate: takes 512, 1200 or 2400 as written, not \"" + std::string(value) +
                             "\" (see quorvel-cli pocsag --help)"});
    }
    for (const Case& c : cases) {
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.line;
        EXPECT_EQ(result.err, "quorvel-cli: " + c.line + "\n");
        EXPECT_TRUE(result.out.empty()) << c.line;
    }

    // Numbers beyond what a double holds, either way: usage errors that name the option.
    for (const std::string& number : {nines, "-" + nines, tiny}) {
        for (const char* option : {"--level", "--offset", "--twist", "--snr", "--sync-ones",
                                   "--flip-bits", "--snr-seed", "--flip-seed"}) {
            const CliResult result = RunCli({"status", "3", option, number, "-o", "x.wav"});
            EXPECT_EQ(result.exitCode, 2) << option;
            EXPECT_EQ(LineCount(result.err), 1) << option;
            EXPECT_EQ(result.err.rfind(std::string("quorvel-cli: ") + option + ": ", 0), 0u)
                << result.err;
        }
        // The number stands in for the first value, the step and then the pause of a sweep.
        // Looking for "--sweep" covers --sweep-pause as well, since the one name begins the other.
        for (const Args& args :
             {Args{"status", "3", "--sweep", "level=" + number + ":0:1"},
              Args{"status", "3", "--sweep", "level=-3:0:" + number},
              Args{"status", "3", "--sweep", "level=-3:0:1", "--sweep-pause", number}}) {
            const CliResult result = RunCli(args);
            EXPECT_EQ(result.exitCode, 2) << args[3];
            EXPECT_EQ(LineCount(result.err), 1) << args[3];
            EXPECT_NE(result.err.find("--sweep"), std::string::npos) << result.err;
        }
    }
    EXPECT_TRUE(DirectoryListing() == (Args{"cli.err", "cli.out"})) << "something was written";
}

// --version after a command as before it; names of standards, formats, families and sirens
// in any case.
TEST_F(CommandLineValues, VersionAndNamesInAnyCase) {
    const CliResult top = RunCli({"--version"});
    ASSERT_EQ(top.exitCode, 0);
    for (const char* command : {"status", "text", "alarm", "decode", "pocsag"}) {
        const CliResult version = RunCli({command, "--version"});
        EXPECT_EQ(version.exitCode, 0) << command;
        EXPECT_EQ(version.out, top.out) << command;
    }
    ASSERT_EQ(
        RunCli({"alarm", "123", "--tones", "CCIR", "--siren", "feuer", "-o", "upper.wav"}).exitCode,
        0);
    ASSERT_EQ(
        RunCli({"alarm", "123", "--tones", "ccir", "--siren", "FEUER", "-o", "lower.wav"}).exitCode,
        0);
    EXPECT_EQ(ReadFileBytes("upper.wav"), ReadFileBytes("lower.wav"));
    const CliResult decoded = RunCli(
        {"decode", "--tones", "Ccir", "--signals", "FIVE-TONE", "--format", "JSON", "upper.wav"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.out.find("\"standard\":\"CCIR\""), std::string::npos) << decoded.out;
}

// A sweep's steps are printed as the decimals they are: no binary remainder, no -0.
TEST_F(CommandLineValues, SweepStepsAreDecimals) {
    // In doubles -0.3 + 0.1 is -0.19999999999999998, and three such steps miss 0 by a tiny amount,
    // yet the steps must print as -0.2 and 0.0. Each starts one second after the one before has
    // ended: 0.057 + 1 = 1.057.
    const CliResult result = RunCli({"status", "3", "--sweep", "offset=-0.3:0:0.1", "-o", "x.wav"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "step   1  --offset   -0.3  0.000 s to 0.057 s\n"
              "step   2  --offset   -0.2  1.057 s to 1.114 s\n"
              "step   3  --offset   -0.1  2.114 s to 2.170 s\n"
              "step   4  --offset    0.0  3.170 s to 3.227 s\n");
}

// On a terminal: -o - is refused rather than writing WAVE bytes to it, and decode says once
// that it reads audio from standard input and how to end it.
TEST_F(CommandLineValues, TerminalIsNoPlaceForWaveBytes) {
    // script runs the command on a pseudo-terminal, with /dev/null for its log. Standard error
    // goes to that terminal too, so the message is looked for in out, and the exit code is echoed
    // there as text.
    const CliResult wave =
        RunShell("script -qec '\"$CLI\" status 3 -o -; echo \"exit $?\"' /dev/null");
    EXPECT_NE(wave.out.find("-o - writes WAVE bytes, not for a terminal"), std::string::npos)
        << wave.out;
    EXPECT_NE(wave.out.find("exit 2"), std::string::npos) << wave.out;
    EXPECT_EQ(wave.out.find("RIFF"), std::string::npos);

    // The terminal ends at once here (its own input is empty): the note comes once all the same.
    const CliResult decode = RunShell("script -qec '\"$CLI\" decode' /dev/null");
    const std::string note = "reading audio from standard input; end it with Ctrl+D";
    const std::size_t first = decode.out.find(note);
    EXPECT_NE(first, std::string::npos) << decode.out;
    // The second search starts one character after the first hit. Without a hit, npos + 1 wraps to
    // 0 and the search covers the whole text again.
    EXPECT_EQ(decode.out.find(note, first + 1), std::string::npos) << decode.out;
}

}  // namespace

}  // namespace quorvel
