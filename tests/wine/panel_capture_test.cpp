// A key press in the panel, received: Quorvel.exe plays a status into the null sink and
// quorvel-cli.exe decode --device records the sink's monitor through wave-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "res/resource.h"
#include "tests/wine/driver/device_decode.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/unix_helper.h"

namespace quorvel {

namespace {

// What reached the sink of a played file, as the monitor recorded it.
struct Heard {
    bool whole = false;  // every sample of the file, in one piece
    std::string description;
};

Heard WhatTheSinkHeard(MonitorRecording& monitor, const std::vector<std::uint8_t>& waveFile) {
    constexpr std::size_t kAfterSound = 4410;  // 0.1 s
    const std::vector<short> expected = ExpectedMonitorSamples(waveFile);
    WaitUntil([&] {
        const std::vector<short> snapshot = monitor.Snapshot();
        const std::size_t start = NextSound(snapshot, 0);
        return start < snapshot.size() && snapshot.size() > start + expected.size() + kAfterSound;
    });
    const std::vector<short> recording = monitor.Stop();
    PlayedCopy copy;
    if (!FindPlayedCopy(recording, expected, 0, copy)) return {false, "the sink heard nothing"};
    return {copy.gaps == 0 && copy.mismatches == 0,
            "the sink heard the file with " + std::to_string(copy.gaps) + " gaps (" +
                std::to_string(copy.gapSamples) + " samples) and " +
                std::to_string(copy.mismatches) + " samples that differ"};
}

}  // namespace

class Capture : public PanelTest {
protected:
    // One key press while the decoder records; the telegram is also recorded from the sink
    // beside it. Returns whether the key's line was printed while the recording went on.
    bool PressWhileDecoding(int attempt, Heard& heard) {
        const std::string name = "decode-" + std::to_string(attempt);
        m_output = WorkFile(name + ".out");
        m_errors = WorkFile(name + ".err");
        m_decode = std::make_unique<DeviceDecode>(m_output, m_errors);
        EXPECT_TRUE(m_decode->Started());
        // The sound server lists the recording stream once wave-in has opened the device.
        EXPECT_TRUE(RunUnixHelper({"capturing", WorkFile(name + ".capturing")},
                                  WorkFile(name + ".capturing")))
            << ReadText(m_errors);
        EXPECT_TRUE(m_decode->Running()) << ReadText(m_errors);
        if (HasFailure()) return false;
        MonitorRecording monitor(WorkFile(name + ".monitor.raw"));
        EXPECT_TRUE(monitor.Started());

        // The program's console may have taken the foreground.
        EXPECT_TRUE(BringToForeground(Panel().Panel()));
        std::error_code ignored;
        std::filesystem::remove(WorkFile("TEMP.WAV"), ignored);
        ClickWindow(Panel().Item(IDC_STATUS_2));
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
        EXPECT_TRUE(Panel().Sync());
        heard = WhatTheSinkHeard(monitor, ReadFileBytes(WorkFile("TEMP.WAV")));
        // A telegram with a piece missing cannot be read; the wait is only for its line.
        return WaitUntil([&] { return ReadText(m_output).find(kLine) != std::string::npos; },
                         heard.whole ? kPatience : std::chrono::milliseconds(3000));
    }

    static constexpr const char* kLine =
        "FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle 7161";
    std::string m_output, m_errors;
    std::unique_ptr<DeviceDecode> m_decode;
};

// On a busy machine Wine's player falls behind now and then and the telegram reaches the sink
// with a gap, which no receiver could read: the key is then pressed again, as an operator
// would. A telegram that reached the sink whole must be read.
TEST_F(Capture, AStatusKeyPressEndsAsADecodedLine) {
    constexpr int kAttempts = 3;
    Heard heard;
    bool decoded = false;
    for (int attempt = 1; attempt <= kAttempts && !decoded; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        decoded = PressWhileDecoding(attempt, heard);
        if (HasFailure()) return;
        if (!decoded && heard.whole) break;
        if (!decoded) {
            std::printf("not read: %s\n", heard.description.c_str());
            // Ended without a Ctrl+C: the test ignores Ctrl+C while it sends one, and the
            // next decoder would inherit that.
            m_decode.reset();
        }
    }
    ASSERT_TRUE(decoded) << heard.description << "; printed: " << ReadText(m_output);

    ASSERT_TRUE(m_decode->Interrupt());
    DWORD exitCode = 1;
    ASSERT_TRUE(m_decode->WaitForExit(exitCode, 10000)) << "Ctrl+Break did not end it";
    EXPECT_EQ(exitCode, 0u) << ReadText(m_errors);
    const std::string output = ReadText(m_output);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(CaptureDevice, ANameNoDeviceHasIsExitOne) {
    EXPECT_EQ(RunCli({"decode", "--device", "No such input device"}), 1);
}

}  // namespace quorvel
