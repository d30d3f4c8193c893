// Enter on a key presses that key, whichever way the focus got there, and Enter in a field
// still ends the program, also after a key has been used.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/signal_files.h"

namespace quorvel {

namespace {

enum class Reach { kClick, kTab, kTabThenArrow };

struct KeyWithEnter {
    const char* name;
    int key;
    Reach reach;
    bool writesSound;  // else the direction key, which shows its press by its caption
};
QUORVEL_PRINTS_AS_NAME(KeyWithEnter)

class EnterOnAKey : public PanelTest, public ::testing::WithParamInterface<KeyWithEnter> {
protected:
    void GiveFocus(const KeyWithEnter& key) {
        if (key.reach == Reach::kClick) {
            ClickWindow(Panel().Item(key.key));
            return;
        }
        // "Kurz" is the tab stop after the alarm number; "Standard" the next key of its group.
        FocusField(IDC_ALARM_NUMBER);
        PressKey(VK_TAB);
        ASSERT_TRUE(Panel().WaitForFocus(IDC_ALARM_SHORT)) << "focus on " << Panel().FocusId();
        if (key.reach == Reach::kTabThenArrow) PressKey(VK_RIGHT);
    }

    bool SoundFileWritten() const { return std::filesystem::exists(WorkFile("TEMP.WAV")); }
};

TEST_P(EnterOnAKey, PressesThatKeyAndThePanelStays) {
    const KeyWithEnter& key = GetParam();
    GiveFocus(key);
    ASSERT_TRUE(Panel().WaitForFocus(key.key)) << "focus on " << Panel().FocusId();

    std::vector<std::uint8_t> firstSound;
    if (key.reach == Reach::kClick) {
        // The click itself pressed the key once.
        if (key.writesSound) {
            ASSERT_TRUE(WaitUntil([&] { return SoundFileWritten(); }));
            ASSERT_TRUE(WaitForKeysDone());
            firstSound = ReadFileBytes(WorkFile("TEMP.WAV"));
            std::filesystem::remove(WorkFile("TEMP.WAV"));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return Panel().Text(key.key) == L"zum Fahrzeug"; }));
        }
    }

    PressKey(VK_RETURN);
    if (key.writesSound) {
        ASSERT_TRUE(WaitUntil([&] { return SoundFileWritten(); })) << "Enter did not press the key";
        ASSERT_TRUE(WaitForKeysDone());
        if (!firstSound.empty()) {
            EXPECT_EQ(ReadFileBytes(WorkFile("TEMP.WAV")), firstSound);
        }
    } else {
        const wchar_t* expected = key.reach == Reach::kClick ? L"zur Leitstelle" : L"zum Fahrzeug";
        ASSERT_TRUE(WaitUntil([&] { return Panel().Text(key.key) == expected; }))
            << "Enter did not press the key";
    }
    DWORD exitCode = 0;
    EXPECT_FALSE(Panel().WaitForExit(exitCode, 500)) << "the panel ended";
    EXPECT_EQ(Panel().FocusId(), key.key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterOnAKey,
    ::testing::Values(KeyWithEnter{"Status5Clicked", IDC_STATUS_5, Reach::kClick, true},
                      KeyWithEnter{"DirectionClicked", IDC_RICHTUNG, Reach::kClick, false},
                      KeyWithEnter{"ShortTextKeyClicked", IDC_SEND_TEXT, Reach::kClick, true},
                      KeyWithEnter{"KurzClicked", IDC_ALARM_SHORT, Reach::kClick, true},
                      KeyWithEnter{"StandardClicked", IDC_ALARM_STANDARD, Reach::kClick, true},
                      KeyWithEnter{"KurzByTab", IDC_ALARM_SHORT, Reach::kTab, true},
                      KeyWithEnter{"StandardByArrow", IDC_ALARM_STANDARD, Reach::kTabThenArrow,
                                   true}),
    CaseName());

struct FieldAfterAKey {
    const char* name;
    int key;          // used first, by a click or (for "Standard") by the keyboard
    bool byKeyboard;  // the focus then goes on with Tab instead of a click into the field
};
QUORVEL_PRINTS_AS_NAME(FieldAfterAKey)

class EnterInAFieldAfterAKey : public PanelTest,
                               public ::testing::WithParamInterface<FieldAfterAKey> {};

// The key that had the focus is no longer the default once the focus is in a field.
TEST_P(EnterInAFieldAfterAKey, StillEndsTheProgram) {
    const FieldAfterAKey& step = GetParam();
    if (step.byKeyboard) {
        FocusField(IDC_ALARM_NUMBER);
        PressKey(VK_TAB);
        PressKey(VK_TAB);
        ASSERT_TRUE(Panel().WaitForFocus(step.key)) << "focus on " << Panel().FocusId();
        PressKey(VK_TAB);
    } else {
        ClickWindow(Panel().Item(step.key));
        ASSERT_TRUE(Panel().WaitForFocus(step.key)) << "focus on " << Panel().FocusId();
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(WorkFile("TEMP.WAV")); }));
        ASSERT_TRUE(WaitForKeysDone());
        FocusField(IDC_ORT, false);
    }
    ASSERT_TRUE(Panel().WaitForFocus(IDC_ORT)) << "focus on " << Panel().FocusId();
    PressKey(VK_RETURN);
    DWORD exitCode = 1;
    ASSERT_TRUE(Panel().WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterInAFieldAfterAKey,
    ::testing::Values(FieldAfterAKey{"ClickIntoTheFieldAfterStatus5", IDC_STATUS_5, false},
                      FieldAfterAKey{"TabOnFromStandard", IDC_ALARM_STANDARD, true}),
    CaseName());

}  // namespace

}  // namespace quorvel
