// decode as it is used on the bench: from WAVE files of every format other tools write, from
// a pipe whose writer stalls, from a sound device through ALSA's real capture path, and ended
// by Ctrl+C or SIGTERM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "child_process.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kStatusLine[] = "FMS status 3  BOS 3  country D  location 52  vehicle 7161";

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a shell command in the current directory; returns its exit code.
int ShellExit(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
bool Shell(const std::string& command) { return ShellExit(command) == 0; }

std::string Cli() { return std::string("'") + QUORVEL_CLI_PATH + "'"; }

class LiveInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Shell(Cli() + " status 3 -o status.wav")); }
    ScopedWorkDirectory directory;
};

// What sox writes for each format (24- and 32-bit integer and float WAVE come out with the
// extensible header), read from the file and from a pipe, where sox cannot go back to fill
// in the sizes.
TEST_F(LiveInput, WaveFormatsOfOtherToolsFromFilesAndPipes) {
    struct Case {
        const char* name;
        const char* soxOptions;
    };
    const Case cases[] = {
        {"Signed16Mono8000", "-b 16 -r 8000"},
        {"Signed24Mono", "-b 24"},
        {"Signed32Stereo", "-b 32 -c 2"},
        {"Float32Mono22050", "-e float -b 32 -r 22050"},
        {"Float32Stereo48000", "-e float -b 32 -c 2 -r 48000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Shell(std::string("sox status.wav ") + c.soxOptions + " converted.wav"));
        ASSERT_TRUE(Shell(Cli() + " decode converted.wav >file.out 2>file.err")) << ReadText("file.err");
        EXPECT_NE(ReadText("file.out").find(kStatusLine), std::string::npos) << ReadText("file.out");
        ASSERT_TRUE(Shell(std::string("sox status.wav ") + c.soxOptions + " -t wav - 2>/dev/null | " +
                          Cli() + " decode - >pipe.out 2>pipe.err"))
            << ReadText("pipe.err");
        EXPECT_EQ(ReadText("pipe.out"), ReadText("file.out"));
    }
}

// A receiver's pipe that stops delivering: Ctrl+C or SIGTERM ends decode at once, with the
// telegram that came before printed and exit 0.
TEST_F(LiveInput, InterruptOrTerminateEndsAStalledPipeCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "-"});
        ASSERT_TRUE(decode.Started());
        decode.Write(ReadText("status.wav"));
        std::this_thread::sleep_for(500ms);
        decode.Signal(signal);
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
        EXPECT_NE(decode.Output().find(kStatusLine), std::string::npos) << decode.Output();
        EXPECT_EQ(decode.ErrorOutput(), "");
    }
}

// A telegram is printed as soon as it is over, while the writer still holds the pipe open:
// a receiver's pipeline acts on each line as it comes, not when the pipe closes.
TEST_F(LiveInput, TelegramFromAStallingPipeIsPrintedBeforeTheStallEnds) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "-"});
    ASSERT_TRUE(decode.Started());
    const auto written = std::chrono::steady_clock::now();
    decode.Write(ReadText("status.wav"));
    // The stall is 4 s; the line must come well within it.
    EXPECT_TRUE(decode.WaitForOutput(kStatusLine, 4s)) << decode.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - written, 1s);
    decode.CloseInput();
    EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
}

// ALSA's file plugin takes its capture input from "infile", here a named pipe: capture then
// waits for what the test writes, as a sound card waits for sound.
class DeviceInput : public LiveInput {
protected:
    void SetUp() override {
        LiveInput::SetUp();
        ASSERT_EQ(mkfifo("capture.fifo", 0600), 0);
        std::ofstream("asound.conf") << "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
                                     << "  file \"/dev/null\"\n  infile \""
                                     << (directory.Path() / "capture.fifo").string()
                                     << "\"\n  format \"raw\"\n}\n";
        // The device's rate is the highest it offers: 48000 Hz.
        ASSERT_TRUE(Shell("sox status.wav -r 48000 -b 16 -e signed -t raw status-48000.raw"));
    }

    std::vector<std::string> Environment() const {
        return {"ALSA_CONFIG_PATH=" + (directory.Path() / "asound.conf").string()};
    }
};

TEST_F(DeviceInput, RecordsUntilTerminatedAndPrintsWhatItHeard) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--device"}, Environment());
    ASSERT_TRUE(decode.Started());
    {
        // Opening the named pipe waits for the plugin to open its end.
        std::ofstream capture("capture.fifo", std::ios::binary);
        capture << ReadText("status-48000.raw") << std::string(48000 * 2, '\0');
        capture.flush();
        std::this_thread::sleep_for(1s);
        decode.Signal(SIGTERM);
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
    }
    EXPECT_NE(decode.Output().find(kStatusLine), std::string::npos) << decode.Output();
    EXPECT_EQ(decode.ErrorOutput(), "");
}

// The same from a sound device whose input goes quiet: the line comes while it still records.
TEST_F(DeviceInput, TelegramIsPrintedWhileTheDeviceStillRecords) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--device"}, Environment());
    ASSERT_TRUE(decode.Started());
    {
        std::ofstream capture("capture.fifo", std::ios::binary);
        // A capture device delivers whole periods; a little silence fills the last one.
        capture << ReadText("status-48000.raw") << std::string(48000 / 5 * 2, '\0');
        capture.flush();
        const auto written = std::chrono::steady_clock::now();
        EXPECT_TRUE(decode.WaitForOutput(kStatusLine, 4s)) << decode.Output();
        EXPECT_LT(std::chrono::steady_clock::now() - written, 1s);
        decode.Signal(SIGTERM);
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
    }
}

TEST_F(DeviceInput, AMissingDeviceIsOneLineAndExitOne) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--device", "nosuchdevice"}, Environment());
    ASSERT_TRUE(decode.Started());
    EXPECT_EQ(decode.Wait(3s), 1);
    const std::string error = decode.ErrorOutput();
    EXPECT_EQ(error.rfind("quorvel-cli: sound device nosuchdevice: cannot open: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(decode.Output(), "");
}

TEST_F(LiveInput, DeviceWithAFileOrRawIsAUsageError) {
    for (const char* args : {"--device default status.wav", "--device --raw", "--raw --device"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(ShellExit(Cli() + " decode " + args + " >usage.out 2>usage.err"), 2);
        EXPECT_NE(ReadText("usage.err").find("quorvel-cli: "), std::string::npos);
        EXPECT_EQ(ReadText("usage.out"), "");
    }
}

}  // namespace
