// "TEMP.WAV" that cannot be written, as the operator meets it: the file read-only or held
// open by another program, the working directory read-only or on a full file system. Every
// key must come back with the lamp idle and play nothing (neither the old file nor a
// truncated new one), and once the fault is gone the next key must work as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/operator_input.h"
#include "tests/wine/driver/panel_process.h"
#include "tests/wine/driver/polling.h"
#include "tests/wine/driver/screen.h"
#include "tests/wine/driver/signal_files.h"
#include "tests/wine/driver/unix_helper.h"
#include "tests/wine/driver/wine_paths.h"
#include "tests/wine/hardening/hardening_support.h"

namespace quorvel {

namespace {

constexpr int kKeysUnderFault[] = {IDC_STATUS_2, IDC_SEND_TEXT, IDC_ALARM_SHORT,
                                   IDC_ALARM_STANDARD};

}  // namespace

// The panel works in its own directory, which already holds a complete "TEMP.WAV" from an
// earlier key (status 2); a recording of the null sink runs from before the first key.
class FileFault : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_sideDirectory = UnixPath(FreshWorkDirectory("FileFault." + name + ".side"));
        m_workDirectory = UnixPath(FreshWorkDirectory("FileFault." + name));
        m_earlier = CliWrites({"status", "2"}, m_sideDirectory + "/earlier.wav");
        m_expected = CliWrites({"status", "5"}, m_sideDirectory + "/expected.wav");
        ASSERT_EQ(m_earlier.size(), 2543u);
        ASSERT_FALSE(m_expected.empty());
    }

    void TearDown() override {
        m_panel.reset();
        m_recording.reset();
        for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) (*undo)();
    }

    // Runs a chore of the fault helper; true when it was done, false when the test skips.
    bool Helper(const std::vector<std::string>& arguments) {
        const HelperResult result = RunFaultHelper(arguments);
        if (result.skipped) {
            m_skipReason = result.message;
            return false;
        }
        EXPECT_TRUE(result.ok) << result.message;
        return result.ok;
    }

    void Mounted(const std::string& path) {
        m_undo.push_back([path] { RunFaultHelper({"unmount", path}); });
    }

    void PutEarlierFile() {
        std::filesystem::copy_file(m_sideDirectory + "/earlier.wav", SoundFile(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void StartPanelAndRecording() {
        m_panel = std::make_unique<PanelProcess>(m_workDirectory);
        ASSERT_TRUE(m_panel->Started()) << "the panel did not appear";
        ASSERT_TRUE(BringToForeground(m_panel->Panel()));
        m_recording = std::make_unique<MonitorRecording>(m_sideDirectory + "/monitor.raw");
        ASSERT_TRUE(m_recording->Started()) << "the recorder did not start";
    }

    // Each key under the fault: it comes back, the lamp is idle and the panel answers.
    void PressKeysUnderTheFault() {
        for (const int key : kKeysUnderFault) {
            SCOPED_TRACE("key " + std::to_string(key));
            ASSERT_TRUE(m_panel->Press(key)) << "the key did not come back";
            EXPECT_TRUE(WaitForLamp(m_panel->Item(IDC_LAMP), LampState::kIdle))
                << LampName(ReadLamp(m_panel->Item(IDC_LAMP)));
            EXPECT_EQ(m_panel->Text(IDC_ORT), L"52");
        }
    }

    // With the fault gone, key 5 writes its file and is heard, and it is the first and only
    // thing heard since the recording began.
    void ExpectTheNextKeyWorks() {
        ASSERT_TRUE(m_panel->Press(IDC_STATUS_5));
        EXPECT_TRUE(WaitForLamp(m_panel->Item(IDC_LAMP), LampState::kIdle));
        EXPECT_EQ(ReadFileBytes(SoundFile()), m_expected);

        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<short> snapshot = m_recording->Snapshot();
            const std::size_t start = NextSound(snapshot, 0);
            return start < snapshot.size() &&
                   snapshot.size() > start + m_expected.size() + kRecordingTailSamples;
        })) << m_recording->State();
        EXPECT_EQ(HeardOnlyOnce(m_recording->Stop(), m_expected), "");
    }

    std::string SoundFile() const { return m_workDirectory + "/TEMP.WAV"; }

    std::string m_workDirectory;
    std::string m_sideDirectory;
    std::string m_skipReason;
    std::vector<std::uint8_t> m_earlier;
    std::vector<std::uint8_t> m_expected;
    std::unique_ptr<PanelProcess> m_panel;
    std::unique_ptr<MonitorRecording> m_recording;
    std::vector<std::function<void()>> m_undo;
};

// The read-only attribute, and, since it binds no one running as root, a read-only mount
// of the file itself under the same name.
TEST_F(FileFault, ReadOnlySoundFile) {
    PutEarlierFile();
    const std::wstring path = WindowsPath(SoundFile());
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    m_undo.push_back([path] { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); });
    if (!Helper({"read-only", SoundFile()})) GTEST_SKIP() << m_skipReason;
    Mounted(SoundFile());
    ASSERT_NO_FATAL_FAILURE(StartPanelAndRecording());

    PressKeysUnderTheFault();
    EXPECT_EQ(ReadFileBytes(SoundFile()), m_earlier) << "the read-only file was changed";

    ASSERT_TRUE(Helper({"unmount", SoundFile()}));
    m_undo.pop_back();
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    ExpectTheNextKeyWorks();
}

// Another program has the file open and shares it with no one.
TEST_F(FileFault, SoundFileOpenedWithoutSharing) {
    PutEarlierFile();
    HANDLE held = CreateFileW(WindowsPath(SoundFile()).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto closed = std::make_shared<bool>(false);
    m_undo.push_back([held, closed] {
        if (!*closed) CloseHandle(held);
    });
    ASSERT_NO_FATAL_FAILURE(StartPanelAndRecording());

    PressKeysUnderTheFault();

    CloseHandle(held);
    *closed = true;
    EXPECT_EQ(ReadFileBytes(SoundFile()), m_earlier) << "the held file was changed";
    ExpectTheNextKeyWorks();
}

// The working directory mounted read-only: no file can be created or rewritten in it.
TEST_F(FileFault, ReadOnlyWorkingDirectory) {
    PutEarlierFile();
    if (!Helper({"read-only", m_workDirectory})) GTEST_SKIP() << m_skipReason;
    Mounted(m_workDirectory);
    ASSERT_NO_FATAL_FAILURE(StartPanelAndRecording());

    PressKeysUnderTheFault();
    EXPECT_EQ(ReadFileBytes(SoundFile()), m_earlier);

    // Writable again under the running panel: its working directory stays where it is.
    ASSERT_TRUE(Helper({"unmount", m_workDirectory}));
    m_undo.pop_back();
    ExpectTheNextKeyWorks();
}

// A file system without a free byte (and no earlier file, whose space the first key would
// free by truncating it): nothing is played, and freeing space lets the next key through.
TEST_F(FileFault, FullFileSystem) {
    if (!Helper({"tmpfs", m_workDirectory, "65536"})) GTEST_SKIP() << m_skipReason;
    Mounted(m_workDirectory);
    ASSERT_TRUE(Helper({"fill", m_workDirectory}));
    ASSERT_NO_FATAL_FAILURE(StartPanelAndRecording());

    PressKeysUnderTheFault();

    std::filesystem::remove(m_workDirectory + "/filler");
    ExpectTheNextKeyWorks();
}

// Room for the telegram of a status key but not for the longer signals: those fail in the
// middle of their file and must not be played, and the earlier, complete file stays as it
// was, with no piece of the new one beside it.
TEST_F(FileFault, FileSystemFullInTheMiddleOfTheFile) {
    if (!Helper({"tmpfs", m_workDirectory, "16384"})) GTEST_SKIP() << m_skipReason;
    Mounted(m_workDirectory);
    PutEarlierFile();
    ASSERT_NO_FATAL_FAILURE(StartPanelAndRecording());
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(m_panel->Item(IDC_KURZTEXT), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(std::wstring(99, L'W').c_str()), SMTO_NORMAL,
                        10000, &ignored);

    for (const int key : {IDC_SEND_TEXT, IDC_ALARM_SHORT, IDC_ALARM_STANDARD}) {
        SCOPED_TRACE("key " + std::to_string(key));
        ASSERT_TRUE(m_panel->Press(key));
        EXPECT_TRUE(WaitForLamp(m_panel->Item(IDC_LAMP), LampState::kIdle));
        EXPECT_EQ(ReadFileBytes(SoundFile()), m_earlier);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_workDirectory),
                                std::filesystem::directory_iterator{}),
                  1)
            << "a piece of the failed file was left";
    }

    ASSERT_TRUE(Helper({"resize", m_workDirectory, "1048576"}));
    ExpectTheNextKeyWorks();
}

}  // namespace quorvel
