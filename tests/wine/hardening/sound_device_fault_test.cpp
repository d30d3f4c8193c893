// The sound device missing from the start, or going away while a signal plays: the key
// must come back, the lamp must end idle, the file is still written in full, the operator is
// told that nothing went out, and the panel goes on working. The program's sound server is one that
// it starts and ends itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/operator_input.h"
#include "tests/wine/driver/panel_process.h"
#include "tests/wine/driver/screen.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/hardening/hardening_support.h"

namespace quorvel {

class SoundDeviceFault : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_workDirectory = UnixPath(FreshWorkDirectory("SoundDeviceFault." + name));
        m_sideDirectory = UnixPath(FreshWorkDirectory("SoundDeviceFault." + name + ".side"));
    }

    void StartPanel() {
        m_panel = std::make_unique<PanelProcess>(m_workDirectory);
        ASSERT_TRUE(m_panel->Started()) << "the panel did not appear";
        ASSERT_TRUE(BringToForeground(m_panel->Panel()));
    }

    // Each kind of key: it comes back with the lamp idle and its file written in full, and
    // says once, after the lamp went back to idle, that its sound was not played and why.
    void ExpectEveryKeyComesBack() {
        const std::pair<int, std::vector<std::string>> keys[] = {
            {IDC_STATUS_2, {"status", "2"}},
            {IDC_SEND_TEXT,
             {"text",
              "Dieses Programm erzeugt Kurztext-Telegramme gemaess TR-BOS zur "
              "Text-Uebertragung per Funk."}},
            {IDC_ALARM_SHORT, {"alarm"}},
            {IDC_ALARM_STANDARD, {"alarm", "--standard"}}};
        for (const auto& [key, arguments] : keys) {
            SCOPED_TRACE("key " + std::to_string(key));
            std::error_code ignored;
            std::filesystem::remove(m_workDirectory + "/TEMP.WAV", ignored);
            ASSERT_TRUE(m_panel->Press(key)) << "the key did not come back";
            EXPECT_TRUE(WaitForLamp(m_panel->Item(IDC_LAMP), LampState::kIdle));
            EXPECT_EQ(ReadFileBytes(m_workDirectory + "/TEMP.WAV"),
                      CliWrites(arguments, m_sideDirectory + "/expected.wav"));
            const std::vector<PanelProcess::PlaybackFailure> boxes =
                m_panel->TakePlaybackFailures();
            ASSERT_EQ(boxes.size(), 1u) << "no word, or more than one, of the failed playback";
            EXPECT_TRUE(boxes[0].lampIdle) << "the box came before the lamp was idle";
            EXPECT_NE(boxes[0].text.find(L"the sound device"), std::wstring::npos)
                << std::string(boxes[0].text.begin(), boxes[0].text.end());
        }
    }

    std::string m_workDirectory;
    std::string m_sideDirectory;
    std::unique_ptr<PanelProcess> m_panel;
};

TEST_F(SoundDeviceFault, NoSoundDevice) {
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ExpectEveryKeyComesBack();
}

// The sound server goes away between two keys, as a USB headset is pulled: the next keys
// find no device.
TEST_F(SoundDeviceFault, DeviceVanishesBetweenKeys) {
    OwnSoundServer server(m_sideDirectory + "/pulse", std::chrono::minutes(2));
    ASSERT_TRUE(server.Started()) << "the sound server did not start";
    ASSERT_NO_FATAL_FAILURE(StartPanel());
    ASSERT_TRUE(m_panel->Press(IDC_STATUS_2));
    EXPECT_TRUE(m_panel->TakePlaybackFailures().empty()) << "a sound that played was reported";

    ASSERT_TRUE(server.Stop()) << "the sound server did not end";
    ExpectEveryKeyComesBack();
}

}  // namespace quorvel
