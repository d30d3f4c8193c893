#include <gtest/gtest.h>

#include <filesystem>

#include "panel/alarm_commands.h"
#include "panel/panel_commands.h"
#include "panel/telegram_renderer.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace quorvel {

namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::string>;

class PanelCommandsTest : public testing::Test {
protected:
    // The player keeps a reference to events, so events has to be declared before it; both sides
    // log there, which is what makes the order between them visible.
    PanelCommandsTest() : player(events) {
        owner.events = &events;
        output.player = &player;
    }

    // Runs every signal command where TEMP.WAV cannot be written completely: nothing may
    // be played and the lamp must end idle.
    void ExpectNothingPlayedLampIdle() {
        const sound::SoundResult status = panel::SendStatus(owner, 2, output);
        owner.controls.m_bOrtstaste = 1;
        const sound::SoundResult followUp = panel::SendStatus(owner, 2, output);
        const sound::SoundResult text = panel::SendShortText(owner, output);
        const sound::SoundResult alarmShort = panel::OnAlarmShort(owner, output);
        const sound::SoundResult alarmStandard = panel::OnAlarmStandard(owner, output);
        EXPECT_TRUE(player.played.empty());
        for (const sound::SoundResult& result :
             {status, followUp, text, alarmShort, alarmStandard}) {
            EXPECT_NE(result.fileError, 0);
        }
        int lampsOn = 0;
        for (const std::string& event : events) {
            if (event == "lamp on") ++lampsOn;
            if (event == "lamp off") --lampsOn;
        }
        EXPECT_EQ(lampsOn, 0);
        EXPECT_EQ(events.back(), "lamp off");
    }

    ScopedWorkDirectory directory;
    Events events;
    RecordingOwner owner;
    RecordingPlayer player;
    sound::SoundOutput output;
};

TEST_F(PanelCommandsTest, StatusKeyRefreshesBuildsThenLightsTheLampAroundPlayback) {
    panel::SendStatus(owner, 2, output);
    EXPECT_EQ(events, (Events{"refresh", "refresh", "lamp on", "play TEMP.WAV", "lamp off"}));
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].size(), 2543u);
    EXPECT_EQ(Crc32(player.played[0]), 0x22C20B41u);
}

TEST_F(PanelCommandsTest, StatusKeyWithLocationFollowUp) {
    owner.controls.m_bOrtstaste = 1;
    panel::SendStatus(owner, 2, output);
    EXPECT_EQ(events,
              (Events{"refresh", "refresh", "refresh", "lamp on", "play TEMP.WAV", "lamp off"}));
    ASSERT_EQ(player.played.size(), 1u);
    EXPECT_EQ(player.played[0].size(), 4307u);
    EXPECT_EQ(Crc32(player.played[0]), 0x84B5F672u);

    panel::SendStatus(owner, 7, output);
    EXPECT_EQ(owner.m_telegrams[8], 0xA);
    EXPECT_EQ(owner.m_telegrams[12], 7);
}

TEST_F(PanelCommandsTest, EntriesChangedBeforeTheKeyReachTheSignal) {
    panel::SendStatus(owner, 5, output);
    owner.controls.m_strOrt = "12";
    owner.controls.m_bBK = 0;
    owner.m_bToVehicle = 1;
    panel::SendStatus(owner, 5, output);
    EXPECT_EQ(FrameText(owner.m_telegrams, 0).substr(0, 19), "3 D 1 2 7 1 6 1 5 E");
    EXPECT_NE(player.played[0], player.played[1]);
}

TEST_F(PanelCommandsTest, ShortTextRendersHeaderAndTextFrames) {
    owner.controls.m_strKurztext = "";
    panel::SendShortText(owner, output);
    EXPECT_EQ(events, (Events{"refresh", "refresh", "lamp on", "play TEMP.WAV", "lamp off"}));
    EXPECT_EQ(player.played.at(0).size(), 44u + 1764 * 2 + 735);

    owner.controls = panel::PanelValues{};
    panel::SendShortText(owner, output);
    EXPECT_EQ(player.played.at(1).size(), 44u + 1764 * 24 + 735);
}

TEST_F(PanelCommandsTest, AlarmShortPlaysOnceStandardTwice) {
    owner.controls.m_strAlarmNumber = "111";
    panel::OnAlarmShort(owner, output);
    EXPECT_EQ(events, (Events{"lamp on", "refresh", "play TEMP.WAV", "lamp off"}));
    events.clear();
    panel::OnAlarmStandard(owner, output);
    EXPECT_EQ(events, (Events{"lamp on", "refresh", "play TEMP.WAV", "play TEMP.WAV", "lamp off"}));
    ASSERT_EQ(player.played.size(), 3u);
    EXPECT_EQ(player.played[0], player.played[1]);
    EXPECT_EQ(player.played[1], player.played[2]);
    EXPECT_EQ(player.played[0].size(), 44144u);
}

TEST_F(PanelCommandsTest, PlaybackFailureStillEndsIdleAndIsRecorded) {
    player.succeed = false;
    sound::SoundResult result;
    EXPECT_EQ(panel::RenderTelegrams(owner, 1, false, output, result), 1);
    EXPECT_EQ(events.back(), "lamp off");
    EXPECT_FALSE(result.playback.Played());
    EXPECT_EQ(result.playback.reason, "refused by the test");
    EXPECT_FALSE(panel::OnAlarmStandard(owner, output).playback.Played());
}

// The panel's output lives as long as the panel: a failure reports on its own key press
// only, and the next one that succeeds says so.
TEST_F(PanelCommandsTest, AFailureDoesNotOutliveItsKeyPress) {
    player.succeed = false;
    EXPECT_FALSE(panel::SendStatus(owner, 2, output).playback.Played());
    player.succeed = true;
    const sound::SoundResult afterwards[] = {
        panel::SendStatus(owner, 2, output), panel::SendShortText(owner, output),
        panel::OnAlarmShort(owner, output), panel::OnAlarmStandard(owner, output)};
    for (const sound::SoundResult& result : afterwards) {
        EXPECT_TRUE(result.playback.Played());
        EXPECT_EQ(result.fileError, 0);
    }

    fs::remove("TEMP.WAV");
    fs::create_directory("TEMP.WAV");
    EXPECT_NE(panel::SendStatus(owner, 2, output).fileError, 0);
    fs::remove("TEMP.WAV");
    EXPECT_EQ(panel::SendStatus(owner, 2, output).fileError, 0);
}

TEST_F(PanelCommandsTest, FileThatCannotBeCreatedPlaysNothing) {
    fs::create_directory("TEMP.WAV");
    ExpectNothingPlayedLampIdle();
    sound::SoundResult result;
    EXPECT_EQ(panel::RenderTelegrams(owner, 1, false, output, result), 0);
    EXPECT_NE(result.fileError, 0);
}

#ifndef _WIN32
TEST_F(PanelCommandsTest, ReadOnlyDirectoryPlaysNothing) {
    // Root writes anywhere it has permission bits for; /proc refuses new files to everyone.
    if (geteuid() == 0) {
        fs::current_path("/proc");
    } else {
        fs::permissions(directory.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    ExpectNothingPlayedLampIdle();
    fs::current_path(directory.Path());
}

// The file of the key before stays whole, and no piece of the new one is left.
TEST_F(PanelCommandsTest, FullDiskPlaysNothingTruncated) {
    panel::SendStatus(owner, 2, output);
    const std::vector<std::uint8_t> earlier = ReadFileBytes("TEMP.WAV");
    events.clear();
    player.played.clear();
    {
        const ScopedFileSizeLimit limit(2000);
        ExpectNothingPlayedLampIdle();
        EXPECT_EQ(panel::SendShortText(owner, output).fileError, EFBIG);
    }
    EXPECT_EQ(ReadFileBytes("TEMP.WAV"), earlier);
    EXPECT_EQ(DirectoryListing(), std::vector<std::string>{"TEMP.WAV"});
}

// A real file system that fills up in the middle of the samples.
TEST_F(PanelCommandsTest, FileSystemFillingUpPlaysNothingTruncated) {
    fs::create_directory("small");
    if (mount("tmpfs", "small", "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    }
    fs::current_path("small");
    panel::SendStatus(owner, 2, output);
    const std::vector<std::uint8_t> earlier = ReadFileBytes("TEMP.WAV");
    player.played.clear();
    owner.controls.m_strKurztext = std::string(99, 'x');
    const sound::SoundResult text =
        panel::SendShortText(owner, output);  // 46643 bytes do not fit into 16 KiB
    const sound::SoundResult alarm = panel::OnAlarmStandard(owner, output);
    const std::vector<std::uint8_t> leftOver = ReadFileBytes("TEMP.WAV");
    const std::vector<std::string> names = DirectoryListing();
    fs::current_path(directory.Path());
    umount("small");
    EXPECT_TRUE(player.played.empty());
    EXPECT_EQ(text.fileError, ENOSPC);
    EXPECT_EQ(alarm.fileError, ENOSPC);
    EXPECT_EQ(leftOver, earlier) << "the earlier, whole file must stay";
    EXPECT_EQ(names, std::vector<std::string>{"TEMP.WAV"});
    EXPECT_EQ(events.back(), "lamp off");
}
#endif

}  // namespace

}  // namespace quorvel
