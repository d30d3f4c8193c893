// The command line takes values only as they can be sent as typed, and every error says
// what is wrong: the value quoted (cut to a readable length), the system's reason, the real
// fault of the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_runner.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Each test gets a work directory of its own, which the checks for stray files depend on.
class CommandLineValues : public testing::Test {
protected:
    ScopedWorkDirectory directory;
};

// Short forms mean the number they spell, left-padded, as the full form does.
TEST_F(CommandLineValues, ShortNumbersAreLeftPadded) {
    // Both command lines must produce the same file: typed is the short form, meant the full one.
    struct Case {
        Args typed;
        Args meant;
    };
    const Case cases[] = {
        {{"status", "2", "--vehicle", "1"}, {"status", "2", "--vehicle", "0001"}},
        {{"status", "2", "--vehicle", "123"}, {"status", "2", "--vehicle", "0123"}},
        {{"status", "2", "--vehicle", "7a"}, {"status", "2", "--vehicle", "007A"}},
        {{"status", "2", "--location", "5"}, {"status", "2", "--location", "05"}},
        {{"status", "2", "--follow-up", "7"}, {"status", "2", "--follow-up", "07"}},
        {{"alarm", ""}, {"alarm"}},
    };
    for (const Case& c : cases) {
        // The cases are constant, so copies receive the output option. Two separate names keep the
        // second run from overwriting the first.
        Args typed = c.typed, meant = c.meant;
        typed.insert(typed.end(), {"-o", "typed.wav"});
        meant.insert(meant.end(), {"-o", "meant.wav"});
        ASSERT_EQ(RunCli(typed).exitCode, 0) << typed.back();
        ASSERT_EQ(RunCli(meant).exitCode, 0);
        EXPECT_EQ(ReadFileBytes("typed.wav"), ReadFileBytes("meant.wav")) << c.typed.back();
        // Two empty results would compare equal as well, so the comparison alone would not show
        // that anything was written.
        EXPECT_FALSE(ReadFileBytes("typed.wav").empty());
    }
    // The equals sign separates the short option from its value. Taken as part of the value it
    // would end up in the file name, which the last check rules out.
    ASSERT_EQ(RunCli({"status", "2", "-o=attached.wav"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes("attached.wav").size(), 2543u);
    EXPECT_FALSE(fs::exists("=attached.wav"));
}

// What cannot be sent as typed is a usage error that names the option and the value.
TEST_F(CommandLineValues, ValuesThatCannotBeSentAsTypedAreRefused) {
    // The message is the part between the program's name and the hint about --help, both of which
    // are added in the comparison.
    struct Case {
        Args args;
        const char* message;
    };
    // The cases probe what a lenient number parser would let through: a 0x prefix, a sign, a
    // leading space, an exponent, a decimal point. They also pin the different lower limits, as
    // --vehicle and --location need a digit while --follow-up takes none, and the gap between
    // three and five digits for an alarm.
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
        {{"text", "hi", "--follow-up"}, "The following argument was not expected: --follow-up"},
        {{"alarm", "--follow-up", "12"}, "The following argument was not expected: --follow-up"},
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
        // The whole of standard error is compared, so a second line or a different hint fails as
        // well.
        EXPECT_EQ(result.err,
                  "quorvel-cli: " + std::string(c.message) + " (see quorvel-cli --help)\n");
        // The two files are the redirections of RunCli itself. Anything else in the directory
        // would mean that the program had started writing before it refused the value.
        EXPECT_TRUE(DirectoryListing() == (std::vector<std::string>{"cli.err", "cli.out"}))
            << c.message << ": something was written";
    }
}

// Builds a 59-byte mono 8-bit PCM file at 44100 Hz (0xAC44, low byte first). Its LIST chunk
// declares three bytes, a b c, and the d right after them already begins the name of the data
// chunk, where a pad byte belongs.
std::vector<std::uint8_t> WaveWithOddChunkWithoutPad() {
    std::vector<std::uint8_t> file = {'R',  'I',  'F', 'F', 0,    0,    0, 0,   'W', 'A', 'V', 'E',
                                      'f',  'm',  't', ' ', 16,   0,    0, 0,   1,   0,   1,   0,
                                      0x44, 0xAC, 0,   0,   0x44, 0xAC, 0, 0,   1,   0,   8,   0,
                                      'L',  'I',  'S', 'T', 3,    0,    0, 0,   'a', 'b', 'c', 'd',
                                      'a',  't',  'a', 4,   0,    0,    0, 128, 128, 128, 128};
    // The RIFF size leaves out the first eight bytes: 59 - 8 = 51. That fits in the lowest byte,
    // so the other three stay zero.
    file[4] = static_cast<std::uint8_t>(file.size() - 8);
    return file;
}

// Each error names its reason: the system's message, the real fault, the value cut short.
TEST_F(CommandLineValues, ErrorsNameTheirReason) {
    // The 59 is the length of the built file and must change with it. The vector and the stream
    // both last until the end of this statement, so the pointer is valid during the write and the
    // file is closed before the program reads it.
    std::ofstream("odd.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(WaveWithOddChunkWithoutPad().data()), 59);
    std::ofstream("no-device.conf") << "# no devices\n";
    // The shell receives the whole command line as one argument, which Linux limits to 131072
    // bytes. At 128000 characters the key leaves about 3000 for the program's path, the quotes and
    // the redirections.
    const std::string longKey(128000, 'x');
    // The line is the message without the program's name and the newline. Failures met during the
    // work expect exit code 1 and no hint; refused arguments expect 2, with the hint about --help
    // as part of the line.
    struct Case {
        const char* what;
        Args args;
        int exitCode;
        std::string line;
    };
    // Offsets in the UTF-8 messages count bytes from zero: in "ab\xC3(c" the byte C3 is at 2, and
    // it is at fault because the parenthesis after it is no continuation byte. Long values are
    // quoted up to 40 characters, followed by an ellipsis, which is E2 80 A6 in UTF-8.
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
         "the short text is not valid UTF-8 (byte 0xC3 at offset 2) (see quorvel-cli --help)"},
        {"lone continuation byte",
         {"text", "\x80"},
         2,
         "the short text is not valid UTF-8 (byte 0x80 at offset 0) (see quorvel-cli --help)"},
        {"character outside code page 1252",
         {"text", "snow \xE2\x98\x83"},
         2,
         "the short text holds \"\xE2\x98\x83\" (U+2603), which code page 1252 cannot represent "
         "(see quorvel-cli --help)"},
        {"text too long",
         {"text", std::string(100, 'x')},
         2,
         "the short text takes at most 99 characters, not 100 (see quorvel-cli --help)"},
        {"long value cut with an ellipsis",
         {"status", longKey},
         2,
         "KEY must be one hex digit 0 to F, not \"" + std::string(40, 'x') +
             "\xE2\x80\xA6\" (see quorvel-cli --help)"},
        {"long umlauts cut between characters",
         {"status", std::string(60, 'a') + "\xC3\xA4\xC3\xA4"},
         2,
         "KEY must be one hex digit 0 to F, not \"" + std::string(40, 'a') +
             "\xE2\x80\xA6\" (see quorvel-cli --help)"},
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
    // A bound instead of the exact text leaves the library's wording open, yet it is far below the
    // 128000 characters that were passed in.
    EXPECT_LT(unexpected.err.size(), 500u);
    // The ellipsis must stand before the hint, so shortening the message may not cost the reader
    // the pointer to --help.
    EXPECT_NE(unexpected.err.find("xxx\xE2\x80\xA6 (see quorvel-cli --help)\n"), std::string::npos);

    // The path is built from the work directory and set for this single run. The configuration
    // defines no device, so the run fails at playback.
    setenv("ALSA_CONFIG_PATH", (directory.Path() / "no-device.conf").c_str(), 1);
    const CliResult noDevice = RunCli({"status", "2"});
    unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(noDevice.exitCode, 1);
    // No output option was given, so the program plays TEMP.WAV, and the message must carry the
    // file, the step that failed and the system's reason.
    EXPECT_EQ(
        noDevice.err,
        "quorvel-cli: playback of TEMP.WAV failed: cannot open the sound device: No such file "
        "or directory\n");
}

}  // namespace
