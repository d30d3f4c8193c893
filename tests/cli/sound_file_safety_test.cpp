// TEMP.WAV is written whole or not at all and playback cannot hang: two tools writing at
// once never splice their signals, an interrupted or failed write leaves the earlier file
// and nothing else, a sound device that takes no samples ends in a time-out, and the player
// never outlives the tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "cli/interrupt_cleanup.h"
#include "sound/wave_file_writer.h"
#include "tests/cli/child_process.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

class SoundFileSafety : public testing::Test {
protected:
    void TearDown() override { unsetenv("ALSA_CONFIG_PATH"); }

    void UseAlsaConfig(const std::string& text) {
        std::ofstream("asound.conf") << text;
        setenv("ALSA_CONFIG_PATH", (directory.Path() / "asound.conf").c_str(), 1);
    }

    ScopedWorkDirectory directory;
};

// Pairs of processes write TEMP.WAV in the same directory at the same moment and play it:
// every file left is one of the two signals whole, and every process reports success.
TEST_F(SoundFileSafety, ConcurrentWritersNeverSplice) {
    UseAlsaConfig("pcm.!default { type null }\n");
    const CliResult result = RunShell(R"sh(
        "$CLI" alarm 123 -o a.wav && "$CLI" alarm 456 -o b.wav || exit 9
        spliced=0 failed=0
        for pair in $(seq 300); do
            "$CLI" alarm 123 & first=$!
            "$CLI" alarm 456 & second=$!
            wait $first || failed=$((failed + 1))
            wait $second || failed=$((failed + 1))
            cmp -s TEMP.WAV a.wav || cmp -s TEMP.WAV b.wav || spliced=$((spliced + 1))
        done
        echo "spliced $spliced failed $failed left $(ls | grep -c part)")sh");
    EXPECT_EQ(result.out, "spliced 0 failed 0 left 0\n") << result.err;
}

// A disk that fills up in the middle of the file: the earlier file stays, nothing else is
// left, and the reason is the system's.
TEST_F(SoundFileSafety, DiskFullPartwayKeepsTheEarlierFile) {
    UseAlsaConfig("pcm.!default { type null }\n");
    ASSERT_EQ(RunCli({"status", "2"}).exitCode, 0);
    const std::vector<std::uint8_t> earlier = ReadFileBytes("TEMP.WAV");
    const CliResult result =
        RunShell("trap '' XFSZ; ulimit -f 16; \"$CLI\" text " + std::string(99, 'W'));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quorvel-cli: cannot write TEMP.WAV: File too large\n");
    EXPECT_EQ(ReadFileBytes("TEMP.WAV"), earlier);
    EXPECT_EQ(DirectoryListing(),
              (std::vector<std::string>{"TEMP.WAV", "asound.conf", "cli.err", "cli.out"}));
}

// SIGINT or SIGTERM in the middle of the write: the tool ends by the signal as ever, the
// earlier file is as it was, and the piece written is gone.
TEST_F(SoundFileSafety, InterruptedWriteKeepsTheEarlierFile) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        std::ofstream("TEMP.WAV") << "earlier";
        const pid_t child = fork();
        if (child == 0) {
            cli::RemovePartialFileOnInterrupt();
            sound::WaveFileWriter writer("TEMP.WAV");
            const std::uint8_t samples[100] = {};
            writer.Open(200);
            writer.Append(samples, sizeof samples);
            raise(signalNumber);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
        EXPECT_EQ(ReadFileBytes("TEMP.WAV"),
                  (std::vector<std::uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
        EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
    }
}

// ALSA's file plugin writing into a FIFO that nobody reads takes no sample, ever: the
// playback ends at its deadline, the signal's own length and two seconds, with exit 1.
TEST_F(SoundFileSafety, StuckDeviceTimesOut) {
    ASSERT_EQ(mkfifo((directory.Path() / "nobody-reads").c_str(), 0600), 0);
    UseAlsaConfig("pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                  (directory.Path() / "nobody-reads").string() + "\"\n  format \"raw\"\n}\n");
    struct Case {
        std::vector<std::string> args;
        const char* deadline;
        double seconds;
        std::uintmax_t fileSize;
    };
    const Case cases[] = {
        {{"status", "2"}, "2.1", 2.06, 2543},
        {{"alarm", "--standard"}, "3.0", 3.0, 44144},  // no second try after a time-out
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const CliResult result = RunCli(c.args);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.exitCode, 1) << c.args[0];
        EXPECT_EQ(result.err, "quorvel-cli: playback of TEMP.WAV timed out: no end within " +
                                  std::string(c.deadline) + " s\n");
        EXPECT_GE(took, c.seconds);
        EXPECT_LT(took, c.seconds + 3.0);
        EXPECT_EQ(fs::file_size("TEMP.WAV"), c.fileSize);
    }
}

// The first child of `parent`, waited for up to `timeout`; 0 when none came.
pid_t FirstChild(pid_t parent, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    const std::string children =
        "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
    while (std::chrono::steady_clock::now() < until) {
        pid_t child = 0;
        if (std::ifstream(children) >> child) return child;
        usleep(10000);
    }
    return 0;
}

// A process runs (a zombie, which nobody here may reap, has ended).
bool Runs(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    // The name is in parentheses and has no blank for our programs.
    return stat >> pid >> name >> state && state != "Z";
}

std::uintmax_t SizeOrZero(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Whatever signal ends the tool while its player plays (a device that takes the samples at
// twice the real rate) or waits on a device that takes none, the player ends with it and
// the rest of the 7 s call is not played.
TEST_F(SoundFileSafety, PlayerEndsWithTheTool) {
    ASSERT_EQ(mkfifo("nobody-reads", 0600), 0);
    std::ofstream("pace.py") << "import sys, time\n"
                                "while True:\n"
                                "    piece = sys.stdin.buffer.read(4410)\n"
                                "    if not piece: break\n"
                                "    sys.stdout.buffer.write(piece); sys.stdout.flush()\n"
                                "    time.sleep(0.05)\n";
    const fs::path played = directory.Path() / "played.raw";
    struct Device {
        const char* what;
        std::string file;
    };
    const Device devices[] = {
        {"playing",
         "|python3 " + (directory.Path() / "pace.py").string() + " >> " + played.string()},
        {"stuck", (directory.Path() / "nobody-reads").string()},
    };
    for (const Device& device : devices) {
        UseAlsaConfig("pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"" +
                      device.file + "\"\n  format \"raw\"\n}\n");
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
            SCOPED_TRACE(std::string(device.what) + ", " + strsignal(signalNumber));
            fs::remove(played);
            ChildProcess tool(QUORVEL_CLI_PATH, {"alarm", "123", "--siren", "feuer", "--call"});
            ASSERT_TRUE(tool.Started());
            const pid_t player = FirstChild(tool.Pid(), std::chrono::seconds(3));
            ASSERT_NE(player, 0);
            usleep(300000);
            ASSERT_TRUE(Runs(player));
            tool.Signal(signalNumber);
            EXPECT_EQ(tool.Wait(std::chrono::seconds(5)), -1);
            for (int tries = 0; tries < 100 && Runs(player); ++tries) usleep(10000);
            EXPECT_FALSE(Runs(player));
            // What the player had handed over (a pipe's 64 KiB at most) is all that is heard,
            // not the 307 KB of the call.
            std::uintmax_t heard = 0;
            for (int tries = 0; tries < 30 && SizeOrZero(played) != heard; ++tries) {
                heard = SizeOrZero(played);
                usleep(200000);
            }
            EXPECT_LT(heard, 150000u);
        }
    }
}

}  // namespace

}  // namespace quorvel
