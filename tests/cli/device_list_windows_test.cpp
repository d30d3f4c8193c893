// --list-devices on Windows: the wave mapper as "default", then each wave-in and wave-out
// device the system has, under the name --device and --play-device take, with what it offers.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli_in_process.h"

namespace quorvel {

namespace {

TEST(DeviceListOnWindows, TheDefaultThenEveryWaveDeviceWithItsRatesAndChannels) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--list-devices"},
          std::vector<std::string>{"decode", "--list-devices"}}) {
        SCOPED_TRACE(command.size());
        const CliRun listed = RunCli(command);
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        std::vector<std::string> lines;
        std::istringstream text(listed.out);
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 3u) << listed.out;
        EXPECT_EQ(lines[0], "default  (capture and playback)");
        // Each device: its name and use, what it is, and its rates and channels.
        ASSERT_EQ(lines.size() % 3, 0u) << listed.out;
        for (std::size_t i = 0; i < lines.size(); i += 3) {
            EXPECT_NE(lines[i][0], ' ') << lines[i];
            EXPECT_EQ(lines[i + 2].rfind("    rates ", 0), 0u) << lines[i + 2];
        }
        // The session's sound server is there for both.
        EXPECT_NE(listed.out.find("    wave-in device\n"), std::string::npos) << listed.out;
        EXPECT_NE(listed.out.find("    wave-out device\n"), std::string::npos) << listed.out;
    }
}

// --play-device plays on the wave-out device of the name --list-devices prints; a name no
// device has is refused, never played on the default output instead.
TEST(DeviceListOnWindows, PlayDeviceTakesAWaveOutDeviceByItsListedName) {
    const CliRun listed = RunCli({"--list-devices"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::string device;
    std::istringstream text(listed.out);
    const std::string playback = "  (playback)";
    for (std::string line; device.empty() && std::getline(text, line);) {
        if (line.size() > playback.size() &&
            line.compare(line.size() - playback.size(), playback.size(), playback) == 0)
            device = line.substr(0, line.size() - playback.size());
    }
    ASSERT_FALSE(device.empty()) << listed.out;
    const std::string file =
        (std::filesystem::temp_directory_path() / "quorvel-play-device.wav").string();
    const CliRun played = RunCli({"status", "3", "-o", file, "--play", "--play-device", device});
    EXPECT_EQ(played.exitCode, 0) << device << ": " << played.err;
    const CliRun refused =
        RunCli({"status", "3", "-o", file, "--play", "--play-device", "no such device"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("no wave-out device of the name no such device"), std::string::npos)
        << refused.err;
    std::filesystem::remove(file);
}

}  // namespace

}  // namespace quorvel
