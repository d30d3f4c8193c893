// A key press in the panel, received: Quorvel.exe plays a status into the null sink and
// quorvel-cli.exe decode --device records the sink's monitor through wave-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "device_decode.h"
#include "panel_fixture.h"
#include "resource.h"
#include "signal_files.h"
#include "unix_helper.h"

class Capture : public PanelTest {};

TEST_F(Capture, AStatusKeyPressEndsAsADecodedLine) {
    DeviceDecode decode(WorkFile("decode.out"), WorkFile("decode.err"));
    ASSERT_TRUE(decode.Started());
    // The sound server lists the recording stream once wave-in has opened the device.
    ASSERT_TRUE(RunUnixHelper({"capturing", WorkFile("capturing")}, WorkFile("capturing")))
        << ReadText(WorkFile("decode.err"));
    ASSERT_TRUE(decode.Running()) << ReadText(WorkFile("decode.err"));

    // The program's console may have taken the foreground.
    ASSERT_TRUE(BringToForeground(Panel().Panel()));
    ClickWindow(Panel().Item(IDC_STATUS_2));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
    ASSERT_TRUE(Panel().Sync());
    // Printed while the recording goes on, not only at its end.
    const char* const line =
        "FMS status 2 (Bereit Wache)  BOS 3 (BKA)  country D (Bayern 2)  location 52  vehicle 7161";
    EXPECT_TRUE(WaitUntil([&] {
        return ReadText(WorkFile("decode.out")).find(line) != std::string::npos;
    })) << ReadText(WorkFile("decode.out"));

    ASSERT_TRUE(decode.Interrupt());
    DWORD exitCode = 1;
    ASSERT_TRUE(decode.WaitForExit(exitCode, 10000)) << "Ctrl+Break did not end it";
    EXPECT_EQ(exitCode, 0u) << ReadText(WorkFile("decode.err"));
    const std::string output = ReadText(WorkFile("decode.out"));
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(CaptureDevice, ANameNoDeviceHasIsExitOne) {
    EXPECT_EQ(RunCli({"decode", "--device", "No such input device"}), 1);
}
