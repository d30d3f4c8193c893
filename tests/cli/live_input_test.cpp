// decode as it is used on the bench: from WAVE files of every format other tools write, from
// a pipe whose writer stalls, from one sound device and two at once through ALSA's real
// capture path, and ended by Ctrl+C or SIGTERM.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kStatusLine[] =
    "FMS status 3 (Einsatz Ab)  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle 7161";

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
        {"Signed24Mono96000", "-b 24 -r 96000"},
        {"Float32Stereo192000", "-e float -b 32 -c 2 -r 192000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Shell(std::string("sox status.wav ") + c.soxOptions + " converted.wav"));
        ASSERT_TRUE(Shell(Cli() + " decode converted.wav >file.out 2>file.err"))
            << ReadText("file.err");
        EXPECT_NE(ReadText("file.out").find(kStatusLine), std::string::npos)
            << ReadText("file.out");
        ASSERT_TRUE(Shell(std::string("sox status.wav ") + c.soxOptions +
                          " -t wav - 2>/dev/null | " + Cli() + " decode - >pipe.out 2>pipe.err"))
            << ReadText("pipe.err");
        EXPECT_EQ(ReadText("pipe.out"), ReadText("file.out"));
    }
}

// A receiver's pipe that stops delivering for 4 s right after a telegram's last sample, as a
// squelch-gated pipe does: the telegram is printed while the pipe stalls, and Ctrl+C or
// SIGTERM then ends decode at once with exit 0. The WAVE stream declares more data than
// comes, as a recorder writing into a pipe declares it, so that only the stall, not the end
// of the data, can bring the telegram out.
TEST_F(LiveInput, ATelegramIsPrintedWhileThePipeStallsAndASignalEndsIt) {
    std::string stream = ReadText("status.wav");
    const std::string streamingSize("\x00\xF0\xFF\x7F", 4);
    for (const std::size_t sizeField : {4, 40}) stream.replace(sizeField, 4, streamingSize);
    ASSERT_TRUE(Shell("sox status.wav -r 22050 -b 16 -e signed -t raw status-22050.raw"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"WaveStream", {"decode", "-"}, stream},
        {"Raw", {"decode", "--raw", "-"}, ReadText("status-22050.raw")},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
            ChildProcess decode(QUORVEL_CLI_PATH, c.args);
            ASSERT_TRUE(decode.Started());
            decode.Write(c.input);
            EXPECT_TRUE(decode.WaitForOutput(kStatusLine, 4s)) << decode.Output();
            decode.Signal(signal);
            EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
            EXPECT_EQ(std::count(decode.Output().begin(), decode.Output().end(), '\n'), 1)
                << decode.Output();
            EXPECT_EQ(decode.ErrorOutput(), "");
        }
    }
}

// A signal of quorvel-cli as raw 16-bit samples at 22050 Hz, up to its last sound (or the
// first `bits` bits at 1200 bit/s).
std::string RawSignal(const std::string& args, std::optional<int> bits = std::nullopt) {
    EXPECT_TRUE(Shell(Cli() + " " + args + " -o signal.wav"));
    EXPECT_TRUE(Shell("sox signal.wav -r 22050 -b 16 -e signed -t raw signal.raw"));
    std::string raw = ReadText("signal.raw");
    std::size_t end = raw.size() / 2;
    if (bits) end = static_cast<std::size_t>(*bits * 22050 / 1200);
    const auto sample = [&](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                         static_cast<std::uint8_t>(raw[2 * i + 1]) << 8);
    };
    while (!bits && end > 0 && std::abs(sample(end - 1)) < 300) --end;
    return raw.substr(0, 2 * end);
}

std::size_t Lines(const std::string& output) {
    return static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
}

// Every family's message, with not one sample after its last sound, comes out while the pipe
// stalls (decode waits 100 ms for more; 3 s allow for a loaded machine), and the decoder's
// own reading of it at the end of the input is not printed again.
TEST_F(LiveInput, EveryFamilyIsPrintedWhenThePipeStallsRightAfterIt) {
    struct Case {
        const char* name;
        std::string args;
        std::optional<int> bits;
        std::string line;
    };
    const Case cases[] = {
        {"Status", "status 3", {}, kStatusLine},
        {"FollowUp", "status 5 --follow-up 21", {}, "location key code 21"},
        {"ShortText", "text 'Einsatz beendet'", {}, "\"Einsatz beendet\""},
        {"FiveToneCall", "alarm 123", {}, "ZVEI1 71123"},
        {"Siren", "alarm 123 --siren feuer", {}, "siren feuer"},
        // Up to the last bit of the message: 576 bits of preamble, the sync word and a batch
        // with the address in its last frame, the next sync word and three codewords.
        {"PocsagCall", "pocsag 1234567 Probealarm --rate 1200", 576 + 32 + 16 * 32 + 32 + 3 * 32,
         "alphanumeric \"Probealarm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = RawSignal(c.args, c.bits);
        ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--raw", "-"});
        ASSERT_TRUE(decode.Started());
        decode.Write(raw);
        EXPECT_TRUE(decode.WaitForOutput(c.line, 3s)) << decode.Output();
        const std::size_t lines = Lines(decode.Output());
        decode.CloseInput();
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
        EXPECT_EQ(Lines(decode.Output()), lines) << decode.Output();
    }
}

// A pipe that stalls inside a message, and again after it: the message, cut by the first
// stall, is not printed as heard up to there, but once whole, and only once; what follows
// after the second stall decodes as usual.
TEST_F(LiveInput, AMessageCutByAStallIsPrintedOnceWhole) {
    struct Case {
        const char* name;
        std::string args;
        std::string line;
        double cutAt;  // of the signal's length
    };
    const Case cases[] = {
        {"StatusInItsFrame", "status 3", kStatusLine, 0.8},
        {"ShortTextInItsChain", "text 'Einsatz beendet'", "\"Einsatz beendet\"", 0.6},
        {"FiveToneCallAfterTwoTones", "alarm 123", "ZVEI1 71123", 0.45},
    };
    // After 200 ms of silence, so that the two statuses are two transmissions.
    const std::string after = std::string(22050 * 2 / 5, '\0') + RawSignal("status 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string raw = RawSignal(c.args);
        const std::size_t cut =
            2 * static_cast<std::size_t>(c.cutAt * static_cast<double>(raw.size() / 2));
        ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--raw", "-"});
        ASSERT_TRUE(decode.Started());
        decode.Write(raw.substr(0, cut));
        EXPECT_FALSE(decode.WaitForOutput("\n", 400ms)) << decode.Output();
        decode.Write(raw.substr(cut));
        EXPECT_TRUE(decode.WaitForOutput(c.line, 3s)) << decode.Output();
        decode.Write(after);
        EXPECT_TRUE(decode.WaitForOutput("FMS status 5", 3s)) << decode.Output();
        decode.CloseInput();
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
        EXPECT_EQ(Lines(decode.Output()), 2u) << decode.Output();
        EXPECT_NE(decode.Output().find("valid"), std::string::npos) << decode.Output();
        EXPECT_EQ(decode.Output().find("NOT VALID"), std::string::npos) << decode.Output();
    }
}

// Ctrl+C before a WAVE stream has begun: one line says so, exit 1 as for nothing decoded.
TEST_F(LiveInput, AnInterruptBeforeTheWaveHeaderIsOneLine) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "-"});
    ASSERT_TRUE(decode.Started());
    decode.Write(ReadText("status.wav").substr(0, 20));
    // The tool puts its stop handler in place before it reads its input: once the pipe is
    // empty, SIGINT asks the reading to stop rather than ending the tool at its start-up.
    ASSERT_TRUE(decode.WaitUntilInputTakenAndCatching(SIGINT, 10s));
    decode.Signal(SIGINT);
    EXPECT_EQ(decode.Wait(3s), 1);
    EXPECT_EQ(decode.ErrorOutput(),
              "quorvel-cli: standard input: stopped before the WAVE header was complete\n");
    EXPECT_EQ(decode.Output(), "");
}

// ALSA's file plugin takes its capture input from "infile", here a named pipe: capture then
// waits for what the test writes, as a sound card waits for sound.
class DeviceInput : public LiveInput {
protected:
    void SetUp() override {
        LiveInput::SetUp();
        ASSERT_EQ(mkfifo("capture.fifo", 0600), 0);
        std::ofstream("asound.conf")
            << "pcm.!default {\n  type file\n  slave.pcm { type null }\n"
            << "  file \"/dev/null\"\n  infile \"" << (directory.Path() / "capture.fifo").string()
            << "\"\n  format \"raw\"\n}\n";
        // The device's rate is the highest it offers: 48000 Hz.
        ASSERT_TRUE(Shell("sox status.wav -r 48000 -b 16 -e signed -t raw status-48000.raw"));
    }

    std::vector<std::string> Environment() const {
        return {"ALSA_CONFIG_PATH=" + (directory.Path() / "asound.conf").string()};
    }
};

// The device delivers a telegram and then nothing for 4 s: the telegram is printed while it
// waits, and SIGTERM ends the recording with exit 0.
TEST_F(DeviceInput, ATelegramIsPrintedWhileTheDeviceWaitsAndSigtermEndsIt) {
    ChildProcess decode(QUORVEL_CLI_PATH, {"decode", "--device"}, Environment());
    ASSERT_TRUE(decode.Started());
    {
        // Opening the named pipe waits for the plugin to open its end.
        std::ofstream capture("capture.fifo", std::ios::binary);
        // 150 ms of silence follow the telegram: the plugin hands over whole periods (20 ms)
        // only, and its read of the named pipe blocks within the capture until more comes, so
        // that the wait of a device that delivers nothing cannot be seen through it.
        capture << ReadText("status-48000.raw") << std::string(48000 * 150 / 1000 * 2, '\0');
        capture.flush();
        EXPECT_TRUE(decode.WaitForOutput(kStatusLine, 4s)) << decode.Output();
        decode.Signal(SIGTERM);
        EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
    }
    EXPECT_EQ(std::count(decode.Output().begin(), decode.Output().end(), '\n'), 1)
        << decode.Output();
    EXPECT_EQ(decode.ErrorOutput(), "");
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

// A capture device that takes one user at a time, and has one. The file plugin's capture
// input is a terminal in exclusive mode (TIOCEXCL), which the kernel refuses to open again
// with EBUSY, as a sound card's driver refuses a second recorder. Only CAP_SYS_ADMIN
// overrides that refusal, so quorvel-cli runs without it when the test runs as root.
TEST(BusyDevice, IsOneLineNamingTheDeviceAndTheReasonAndExitOne) {
    ScopedWorkDirectory directory;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    const int held = open(terminal.c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(ioctl(held, TIOCEXCL), 0);
    std::ofstream("asound.conf") << "pcm.bench_input {\n  type file\n  slave.pcm { type null }\n"
                                 << "  file \"/dev/null\"\n  infile \"" << terminal
                                 << "\"\n  format \"raw\"\n}\n";

    std::string program = QUORVEL_CLI_PATH;
    std::vector<std::string> args = {"decode", "--device", "bench_input"};
    if (geteuid() == 0) {
        args.insert(args.begin(), {"--bounding-set=-sys_admin", program});
        program = "/usr/bin/setpriv";
    }
    ChildProcess decode(program, args,
                        {"ALSA_CONFIG_PATH=" + (directory.Path() / "asound.conf").string()});
    ASSERT_TRUE(decode.Started());
    EXPECT_EQ(decode.Wait(3s), 1);
    EXPECT_EQ(decode.ErrorOutput(),
              "quorvel-cli: sound device bench_input: cannot open: Device or resource busy\n");
    EXPECT_EQ(decode.Output(), "");
    close(held);
    close(master);
}

// UTC now, as --time utc writes it in JSON: "2027-01-02T21:07:03.250Z". Such texts of one
// day compare as their times do.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ",
                  static_cast<int>(milliseconds.count()));
    return text;
}

// Two capture devices of the file plugin, each with a named pipe of its own as its input,
// monitored by one process: each device's traffic comes out on its own label only, with the
// wall-clock time it was heard, and the handshake on the one device is paired there.
TEST(TwoDevices, OneProcessLabelsEachDevicesMessagesWithWallClockTimes) {
    ScopedWorkDirectory directory;
    std::ofstream config("asound.conf");
    for (const char* name : {"west", "east"}) {
        ASSERT_EQ(mkfifo((std::string(name) + ".fifo").c_str(), 0600), 0);
        config << "pcm." << name << " {\n  type file\n  slave.pcm { type null }\n"
               << "  file \"/dev/null\"\n  infile \"" << (directory.Path() / name).string()
               << ".fifo\"\n  format \"raw\"\n}\n";
    }
    config.close();
    // The west carries a status and its acknowledgement, the east a pager call; each ends in
    // silence, as the plugin hands over whole periods only.
    ASSERT_TRUE(Shell(Cli() + " status 3 -o s3.wav && " + Cli() +
                      " status 3 --to-vehicle -o a3.wav && " + Cli() +
                      " pocsag 1234567 Brand --rate 1200 -o call.wav"));
    const std::string raw = " -r 48000 -b 16 -e signed -t raw ";
    ASSERT_TRUE(Shell("sox '|sox s3.wav -p pad 0.2 0.3' a3.wav" + raw + "west.raw pad 0 0.3 && " +
                      "sox call.wav" + raw + "east.raw pad 0.2 0.3"));

    const std::string before = UtcNow();
    ChildProcess decode(QUORVEL_CLI_PATH,
                        {"decode", "--device", "west=Leitstelle West", "--device", "east", "--time",
                         "utc", "--json"},
                        {"ALSA_CONFIG_PATH=" + (directory.Path() / "asound.conf").string()});
    ASSERT_TRUE(decode.Started());
    // Opening a named pipe waits for its reader; each device is fed from a thread of its own
    // in real time, 20 ms at a time as a sound card delivers, so that the monitor's clock
    // has something to go by, and its pipe is held open until the monitor has been stopped.
    std::atomic<bool> stopped{false};
    std::vector<std::thread> feeders;
    for (const char* name : {"west", "east"}) {
        feeders.emplace_back([name, &stopped] {
            std::ofstream capture(std::string(name) + ".fifo", std::ios::binary);
            const std::string samples = ReadText(std::string(name) + ".raw");
            constexpr std::size_t kPeriodBytes = 48000 / 50 * 2;
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t at = 0; at < samples.size(); at += kPeriodBytes) {
                std::this_thread::sleep_until(start + 20ms * (at / kPeriodBytes));
                capture << samples.substr(at, kPeriodBytes);
                capture.flush();
            }
            while (!stopped) std::this_thread::sleep_for(10ms);
        });
    }
    EXPECT_TRUE(decode.WaitForOutput("\"type\":\"fms_handshake\"", 10s)) << decode.Output();
    EXPECT_TRUE(decode.WaitForOutput("\"type\":\"pocsag\"", 10s)) << decode.Output();
    decode.Signal(SIGTERM);
    EXPECT_EQ(decode.Wait(3s), 0) << decode.ErrorOutput();
    stopped = true;
    for (std::thread& feeder : feeders) feeder.join();
    const std::string after = UtcNow();

    std::vector<std::string> heard;
    std::istringstream lines(decode.Output());
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        const nlohmann::json json = nlohmann::json::parse(line);
        heard.push_back(json.at("channel").get<std::string>() + " " +
                        json.at("type").get<std::string>());
        const std::string time = json.at("time").get<std::string>();
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
        if (json.at("type") == "fms_handshake") {
            EXPECT_EQ(json.at("ack_delay_ms"), 300);
            EXPECT_EQ(json.at("received_time").get<std::string>().back(), 'Z');
        }
    }
    // The order between the devices is as it came; on each device it is as sent.
    std::stable_partition(heard.begin(), heard.end(), [](const std::string& entry) {
        return entry.rfind("Leitstelle West", 0) == 0;
    });
    EXPECT_EQ(heard,
              (std::vector<std::string>{"Leitstelle West fms_status", "Leitstelle West fms_status",
                                        "Leitstelle West fms_handshake", "east pocsag"}))
        << decode.Output();
    EXPECT_EQ(decode.ErrorOutput(), "");
}

// Devices of the user's own configuration are listed under the names --device takes, with
// what they offer, by the tool and by decode alike.
TEST(DeviceList, NamesTheConfigurationsDevicesWithTheirRatesAndChannels) {
    ScopedWorkDirectory directory;
    std::ofstream(directory.Path() / "silence.raw") << std::string(9600, '\0');
    std::ofstream config(directory.Path() / "asound.conf");
    for (const char* name : {"west", "east"}) {
        config << "pcm." << name << " {\n  type file\n  slave.pcm { type null }\n"
               << "  file \"/dev/null\"\n  infile \"" << (directory.Path() / "silence.raw").string()
               << "\"\n  format \"raw\"\n}\n";
    }
    config.close();
    const std::string environment =
        "ALSA_CONFIG_PATH='" + (directory.Path() / "asound.conf").string() + "' ";
    const std::string expected =
        "  (capture and playback)\n    rates 8000 11025 16000 22050 32000 44100 48000 Hz, any "
        "number of channels\n";
    for (const char* command : {" --list-devices", " decode --list-devices"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Shell(environment + Cli() + command + " >list.out"));
        EXPECT_EQ(ReadText("list.out"), "west" + expected + "east" + expected);
    }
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

}  // namespace quorvel
