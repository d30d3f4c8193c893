// --list-devices on Windows: the wave mapper as "default", then each wave-in and wave-out
// device the system has, under the name --device and --play-device take, with what it offers.
#include <gtest/gtest.h>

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

}  // namespace

}  // namespace quorvel
