// quorvel-cli keying a real rigctld (the dummy radio, on 127.0.0.1 and a free port), whose
// keying state is read back every 10 ms while the tool runs and after it has ended.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "keying/rigctld_key.h"
#include "tests/cli/child_process.h"

namespace quorvel {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return std::to_string(ntohs(address.sin_port));
}

// The keying state in stretches: each run of equal readings.
struct Stretch {
    bool keyed;
    double seconds;
};

class RigctldKeyingTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("quorvel-rigctld-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // Playback goes nowhere at once: the key-down time is the lead and the tail.
        // "stuck" never takes a sample: its file is a FIFO that nobody reads.
        ASSERT_EQ(mkfifo((m_dir / "unread.fifo").c_str(), 0600), 0);
        std::ofstream(m_dir / "asound.conf")
            << "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"/dev/null\"\n"
            << "  format \"raw\"\n}\n"
            << "pcm.stuck {\n  type file\n  slave.pcm { type null }\n  file \""
            << (m_dir / "unread.fifo").string() << "\"\n  format \"raw\"\n}\n";
        m_port = FreePort();
        m_daemon = std::make_unique<ChildProcess>(
            "/usr/bin/rigctld",
            std::vector<std::string>{"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", m_port});
        std::string error;
        for (auto until = Clock::now() + 10s; !m_reader && Clock::now() < until;
             std::this_thread::sleep_for(20ms)) {
            Result<std::unique_ptr<RigctldKey>> connected =
                RigctldKey::Connect("127.0.0.1", m_port);
            if (connected) {
                m_reader = std::move(*connected);
            } else {
                error = connected.error();
            }
        }
        ASSERT_TRUE(m_reader) << error;
    }
    void TearDown() override {
        StopWatching();
        m_reader.reset();
        m_daemon.reset();  // killed and reaped on every path
        std::filesystem::remove_all(m_dir);
    }

    bool Keyed() {
        const Result<std::string> state = m_reader->State();
        EXPECT_TRUE(state) << state.error();
        return state && *state == "1";
    }

    void StartWatching() {
        m_watching = true;
        m_watcher = std::thread([this] {
            while (m_watching) {
                const bool keyed = Keyed();
                const auto now = Clock::now();
                if (m_stretches.empty() || m_stretches.back().keyed != keyed) {
                    m_stretches.push_back({keyed, 0.0});
                    m_stretchStart = now;
                }
                m_stretches.back().seconds =
                    std::chrono::duration<double>(now - m_stretchStart).count();
                std::this_thread::sleep_for(10ms);
            }
        });
    }
    std::vector<Stretch> StopWatching() {
        m_watching = false;
        if (m_watcher.joinable()) m_watcher.join();
        return m_stretches;
    }

    std::unique_ptr<ChildProcess> RunCli(std::vector<std::string> args) {
        args.insert(args.end(), {"--ptt", "rigctld:127.0.0.1:" + m_port});
        return std::make_unique<ChildProcess>(
            QUORVEL_CLI_PATH, args,
            std::vector<std::string>{"ALSA_CONFIG_PATH=" + (m_dir / "asound.conf").string()});
    }
    std::string File(const char* name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
    std::string m_port;
    std::unique_ptr<ChildProcess> m_daemon;
    std::unique_ptr<RigctldKey> m_reader;
    std::thread m_watcher;
    std::atomic<bool> m_watching{false};
    std::vector<Stretch> m_stretches;
    Clock::time_point m_stretchStart;
};

// Keyed for each sound, the lead and the tail included, and released after each.
TEST_F(RigctldKeyingTest, KeyedWhileEachSoundPlays) {
    struct Case {
        std::vector<std::string> args;
        int transmissions;
    };
    const Case cases[] = {
        {{"status", "3", "-o", File("s.wav"), "--play"}, 1},
        {{"alarm", "123", "--standard", "-o", File("a.wav"), "--play"}, 2},  // played twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        m_stretches.clear();
        StartWatching();
        std::this_thread::sleep_for(50ms);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--ptt-lead", "300", "--ptt-tail", "300"});
        const std::unique_ptr<ChildProcess> cli = RunCli(args);
        EXPECT_EQ(cli->Wait(20s), 0) << cli->ErrorOutput();
        std::this_thread::sleep_for(50ms);
        const std::vector<Stretch> stretches = StopWatching();
        // Released before and after; between two sounds of one call the key is off for a
        // moment only, which a reading every 10 ms may not catch.
        ASSERT_GE(stretches.size(), 3u);
        EXPECT_LE(stretches.size(), 2u * c.transmissions + 1);
        EXPECT_FALSE(stretches.front().keyed);
        EXPECT_FALSE(stretches.back().keyed);
        double keyedSeconds = 0.0;
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            EXPECT_EQ(stretches[i].keyed, i % 2 == 1) << i;
            if (stretches[i].keyed) keyedSeconds += stretches[i].seconds;
        }
        // The lead and the tail of each sound, less a reading's interval at either end.
        EXPECT_GE(keyedSeconds, 0.55 * c.transmissions);
        EXPECT_FALSE(Keyed());
    }
}

// Released when the tool is ended by SIGTERM or SIGINT while keyed, or reaches --ptt-max.
TEST_F(RigctldKeyingTest, ReleasedOnEveryOtherWayOut) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const std::unique_ptr<ChildProcess> cli =
            RunCli({"status", "3", "-o", File("s.wav"), "--play", "--ptt-lead", "9000"});
        bool keyed = false;
        for (auto until = Clock::now() + 10s; !keyed && Clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            keyed = Keyed();
        }
        ASSERT_TRUE(keyed);
        cli->Signal(signal);
        EXPECT_EQ(cli->Wait(10s), -1);  // ended by the signal, as without keying
        EXPECT_FALSE(Keyed());
    }

    StartWatching();
    const std::unique_ptr<ChildProcess> cli = RunCli(
        {"status", "3", "-o", File("s.wav"), "--play", "--ptt-lead", "9000", "--ptt-max", "0.3"});
    EXPECT_EQ(cli->Wait(10s), 1);
    EXPECT_NE(cli->ErrorOutput().find("keyed for --ptt-max 0.3 s and released"), std::string::npos)
        << cli->ErrorOutput();
    const std::vector<Stretch> stretches = StopWatching();
    ASSERT_GE(stretches.size(), 2u);
    EXPECT_TRUE(stretches[1].keyed);
    EXPECT_FALSE(Keyed());

    // Reached while a sound of 6.3 s plays into a device that takes nothing: the player is
    // ended with the transmitter's release, and the command stops with the error well before
    // the 8.3 s the player would be given.
    const std::unique_ptr<ChildProcess> stuck =
        RunCli({"alarm", "123", "--siren", "feuer", "-o", File("a.wav"), "--play", "--play-device",
                "stuck", "--ptt-lead", "0", "--ptt-max", "0.3"});
    EXPECT_EQ(stuck->Wait(5s), 1);
    EXPECT_NE(stuck->ErrorOutput().find("keyed for --ptt-max 0.3 s and released"),
              std::string::npos)
        << stuck->ErrorOutput();
    EXPECT_FALSE(Keyed());
}

TEST_F(RigctldKeyingTest, ADaemonThatCannotBeReachedIsNamed) {
    const std::string closed = FreePort();
    const std::unique_ptr<ChildProcess> cli = std::make_unique<ChildProcess>(
        QUORVEL_CLI_PATH,
        std::vector<std::string>{"status", "3", "-o", File("s.wav"), "--play", "--ptt",
                                 "rigctld:127.0.0.1:" + closed},
        std::vector<std::string>{"ALSA_CONFIG_PATH=" + (m_dir / "asound.conf").string()});
    EXPECT_EQ(cli->Wait(10s), 1);
    EXPECT_NE(cli->ErrorOutput().find("cannot key the transmitter: rigctld 127.0.0.1:" + closed),
              std::string::npos)
        << cli->ErrorOutput();
}

}  // namespace

}  // namespace quorvel
