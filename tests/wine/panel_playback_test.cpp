// What the panel plays, recorded from the null sink's monitor, and the busy lamp around
// it; and the failures the operator can run into.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "air/sample_format.h"
#include "res/resource.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/screen.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/test_paths.h"
#include "tests/wine/driver/unix_helper.h"

namespace quorvel {

namespace {

// A sound's end may trail a short burst on the sink.
constexpr std::size_t kAfterSound = air::kSamplesPerSecond / 20;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

class Playback : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        m_recording = std::make_unique<MonitorRecording>(WorkFile("monitor.raw"));
        ASSERT_TRUE(m_recording->Started()) << "the recorder did not start";
    }

    // Clicks the key with the mouse and waits until it has been handled. Returns the time
    // from the click to the panel's next answer.
    double ClickAndWait(int id) {
        const auto clicked = Clock::now();
        ClickWindow(Panel().Item(id));
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
        EXPECT_TRUE(Panel().Sync());
        return SecondsSince(clicked);
    }

    // Records on until `seconds` of sound after the start of the recording's first sound are
    // in, then returns the recording.
    std::vector<short> RecordingCovering(double seconds) {
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<short> snapshot = m_recording->Snapshot();
            const std::size_t start = NextSound(snapshot, 0);
            return start < snapshot.size() &&
                   snapshot.size() >
                       start + static_cast<std::size_t>(seconds * air::kSamplesPerSecond);
        })) << m_recording->State();
        return m_recording->Stop();
    }

    std::unique_ptr<MonitorRecording> m_recording;
};

TEST_F(Playback, AStatusKeyIsHeardSampleForSampleAsWritten) {
    const auto clicked = Clock::now();
    const std::size_t recordedBefore = m_recording->SampleCount();
    ClickWindow(Panel().Item(IDC_STATUS_2));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
    ASSERT_TRUE(Panel().Sync());
    const std::vector<short> recording = RecordingCovering(0.5);
    const std::vector<short> expected = ExpectedMonitorSamples(ReadFileBytes(WorkFile("TEMP.WAV")));
    ASSERT_EQ(expected.size(), 2499u);

    PlayedCopy copy;
    ASSERT_TRUE(FindPlayedCopy(recording, expected, 0, copy)) << "nothing was heard";
    EXPECT_EQ(copy.mismatches, 0u);
    std::printf("missing: %zu samples at the start, %zu at the end; %zu gaps of %zu samples\n",
                copy.lostAtStart, copy.lostAtEnd, copy.gaps, copy.gapSamples);
    EXPECT_EQ(NextSound(recording, copy.end + kAfterSound), recording.size())
        << "more was heard than the telegram";

    // The recorder's clock: recordedBefore samples were in when the key was clicked.
    const double firstSample =
        static_cast<double>(copy.start - std::min(copy.start, recordedBefore)) /
        air::kSamplesPerSecond;
    std::printf("key press to first sample on the null sink: about %.0f ms (recorded)\n",
                firstSample * 1000);
    RecordProperty("key_to_first_sample_ms", static_cast<int>(firstSample * 1000));
    (void)clicked;
}

TEST_F(Playback, StandardIsHeardTwiceWhileTheLampShowsBusy) {
    TypeInto(IDC_ALARM_NUMBER, L"123");
    const RECT panelRect = [&] {
        RECT rect;
        GetWindowRect(Panel().Panel(), &rect);
        return rect;
    }();
    ASSERT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle));

    const auto clicked = Clock::now();
    ClickWindow(Panel().Item(IDC_ALARM_STANDARD));
    ASSERT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kBusy))
        << "the lamp shows " << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
    EXPECT_FALSE(TakeScreenshot("panel-playing", &panelRect).empty());
    EXPECT_EQ(ReadLamp(Panel().Item(IDC_LAMP)), LampState::kBusy) << "busy for the screenshot";

    // The key returns only when both playbacks have ended: two seconds of sound.
    ASSERT_TRUE(WaitForKeysDone());
    const double returnedAfter = SecondsSince(clicked);
    EXPECT_GE(returnedAfter, 2.0);
    std::printf("\"Standard\" returned %.2f s after the click\n", returnedAfter);
    EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle));
    EXPECT_FALSE(TakeScreenshot("panel-after-signal", &panelRect).empty());

    const std::vector<short> recording = RecordingCovering(3.0);
    const std::vector<short> expected = ExpectedMonitorSamples(ReadFileBytes(WorkFile("TEMP.WAV")));
    ASSERT_EQ(expected.size(), air::kSamplesPerSecond);
    PlayedCopy first, second;
    ASSERT_TRUE(FindPlayedCopy(recording, expected, 0, first)) << "nothing was heard";
    EXPECT_EQ(first.mismatches, 0u);
    ASSERT_TRUE(FindPlayedCopy(recording, expected, first.end, second)) << "heard only once";
    EXPECT_EQ(second.mismatches, 0u);
    // Back to back: the second call starts after the first one's pause, with little delay.
    // Wine's player ends a stream a few milliseconds early, so the second call may start up
    // to 20 ms into the first one's closing silence; the pause's tolerance is 60 ms.
    const double gap = (static_cast<double>(second.start) - static_cast<double>(first.end)) /
                       air::kSamplesPerSecond;
    EXPECT_LT(gap, 0.5);
    std::printf("second playback started %.0f ms after the end of the first\n", gap * 1000);
    EXPECT_EQ(NextSound(recording, second.end + kAfterSound), recording.size())
        << "heard a third time";
}

TEST_F(Playback, KurzIsHeardOnceAndTheKeyReturnsAfterTheSound) {
    TypeInto(IDC_ALARM_NUMBER, L"999");
    const auto clicked = Clock::now();
    ClickWindow(Panel().Item(IDC_ALARM_SHORT));
    ASSERT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kBusy));
    ASSERT_TRUE(WaitForKeysDone());
    EXPECT_GE(SecondsSince(clicked), 1.0);
    EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle));

    const std::vector<short> recording = RecordingCovering(2.5);
    const std::vector<short> expected = ExpectedMonitorSamples(ReadFileBytes(WorkFile("TEMP.WAV")));
    PlayedCopy copy;
    ASSERT_TRUE(FindPlayedCopy(recording, expected, 0, copy)) << "nothing was heard";
    EXPECT_EQ(copy.mismatches, 0u);
    EXPECT_EQ(NextSound(recording, copy.end + kAfterSound), recording.size())
        << "heard more than once";
}

TEST_F(Playback, TheLongestShortTextIsHeardAsWritten) {
    Panel().SetText(IDC_KURZTEXT, std::wstring(99, L'W'));
    ClickWindow(Panel().Item(IDC_SEND_TEXT));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
    ASSERT_TRUE(Panel().Sync());
    const std::vector<short> recording = RecordingCovering(1.5);
    const std::vector<short> expected = ExpectedMonitorSamples(ReadFileBytes(WorkFile("TEMP.WAV")));
    ASSERT_EQ(expected.size(), 46599u);
    PlayedCopy copy;
    ASSERT_TRUE(FindPlayedCopy(recording, expected, 0, copy)) << "nothing was heard";
    EXPECT_EQ(copy.mismatches, 0u);
}

// Where TEMP.WAV cannot be created, a key leaves the lamp idle and plays nothing, and the
// panel goes on working. Wine maps file permissions to Unix ones, which do not bind root,
// so the two cases are a directory in the file's place and a directory that refuses new
// files even to root (sysfs).
struct Unwritable {
    const char* name;
    bool sysfs;
};
QUORVEL_PRINTS_AS_NAME(Unwritable)

class UnwritableSoundFile : public Playback, public ::testing::WithParamInterface<Unwritable> {
protected:
    void SetUp() override {
        if (GetParam().sysfs) {
            m_workDirectory = "/sys";
            m_recordingDirectory = FreshWorkDirectory("UnwritableSoundFile.sysfs");
        } else {
            m_workDirectory = FreshWorkDirectory("UnwritableSoundFile.directory");
            std::filesystem::create_directory(m_workDirectory + "/TEMP.WAV");
            m_recordingDirectory = m_workDirectory;
        }
        StartPanel();
        if (HasFatalFailure()) return;
        m_recording = std::make_unique<MonitorRecording>(m_recordingDirectory + "/monitor.raw");
        ASSERT_TRUE(m_recording->Started());
    }

    std::string m_recordingDirectory;
};

TEST_P(UnwritableSoundFile, KeysLeaveTheLampIdlePlayNothingAndThePanelStaysUsable) {
    for (const int key : {IDC_STATUS_2, IDC_SEND_TEXT, IDC_ALARM_STANDARD}) {
        SCOPED_TRACE("key " + std::to_string(key));
        ASSERT_TRUE(Panel().Press(key));
        // The screen may still be catching up with the busy picture of a moment ago.
        EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle))
            << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
    }
    // Half a second of recording after the last key: silence all through.
    const std::size_t recorded = m_recording->SampleCount();
    ASSERT_TRUE(m_recording->WaitForSamples(recorded + air::kSamplesPerSecond / 2))
        << m_recording->State();
    const std::vector<short> recording = m_recording->Stop();
    EXPECT_EQ(NextSound(recording, 0), recording.size()) << "something was played";

    ClickWindow(Panel().Item(IDC_RICHTUNG));
    EXPECT_TRUE(WaitUntil([&] { return Panel().Text(IDC_RICHTUNG) == L"zum Fahrzeug"; }));
    TypeInto(IDC_ORT, L"12");
    if (!GetParam().sysfs) {
        std::filesystem::remove(m_workDirectory + "/TEMP.WAV");
        ASSERT_TRUE(Panel().Press(IDC_STATUS_2));
        EXPECT_EQ(ReadFileBytes(m_workDirectory + "/TEMP.WAV").size(), 2543u);
    }
    PressKey(VK_ESCAPE);
    DWORD exitCode = 1;
    EXPECT_TRUE(Panel().WaitForExit(exitCode));
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableSoundFile,
                         ::testing::Values(Unwritable{"DirectoryNamedTempWav", false},
                                           Unwritable{"DirectoryRefusingNewFiles", true}),
                         CaseName());

// Without any sound output PlaySound fails at once: the key still returns, the file is
// written, nothing is heard and the lamp ends idle.
class NoSoundDevice : public Playback {
protected:
    void SetUp() override {
        m_workDirectory = FreshWorkDirectory("NoSoundDevice");
        // Started from the Unix side, where its environment can take the sound away.
        ASSERT_TRUE(RunUnixHelper({"silent", WorkFile("started"), m_workDirectory, kQuorvelExe},
                                  WorkFile("started")));
        AttachPanel();
        if (HasFatalFailure()) return;
        m_recording = std::make_unique<MonitorRecording>(WorkFile("monitor.raw"));
        ASSERT_TRUE(m_recording->Started());
    }
};

TEST_F(NoSoundDevice, KeysReturnWithTheLampIdle) {
    for (const int key : {IDC_STATUS_2, IDC_ALARM_STANDARD}) {
        SCOPED_TRACE("key " + std::to_string(key));
        std::error_code ignored;
        std::filesystem::remove(WorkFile("TEMP.WAV"), ignored);
        const auto pressed = Clock::now();
        ASSERT_TRUE(Panel().Press(key));
        std::printf("returned after %.3f s\n", SecondsSince(pressed));
        // The screen may still be catching up with the busy picture of a moment ago.
        EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle))
            << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
        EXPECT_TRUE(std::filesystem::exists(WorkFile("TEMP.WAV")));
    }
    const std::size_t recorded = m_recording->SampleCount();
    ASSERT_TRUE(m_recording->WaitForSamples(recorded + air::kSamplesPerSecond / 2))
        << m_recording->State();
    const std::vector<short> recording = m_recording->Stop();
    EXPECT_EQ(NextSound(recording, 0), recording.size()) << "something was heard";
}

}  // namespace quorvel
