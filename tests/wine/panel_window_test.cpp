// The operator panel as the operator meets it: first display, the field rules, the tab
// cycle, the prefix message, the about box, the tray, and the ways to end the program.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/wine/driver/panel_fixture.h"
#include "tests/wine/driver/screen.h"

namespace quorvel {

namespace {

struct TemplateControl {
    int id;
    const wchar_t* className;
    const wchar_t* text;  // edit fields: after the load exchange; none for the picture
    bool enabled;
};

// The fifty controls in template order, which is the order of the panel's child windows.
const TemplateControl kTemplate[] = {
    {IDC_BOS, L"Edit", L"3", false},
    {IDC_LAND, L"Edit", L"D", false},
    {IDC_ORT, L"Edit", L"52", true},
    {IDC_KFZ_HIGH, L"Edit", L"71", true},
    {IDC_KFZ_LOW, L"Edit", L"61", true},
    {IDC_KURZTEXT, L"Edit",
     L"Dieses Programm erzeugt Kurztext-Telegramme gemaess TR-BOS zur Text-Uebertragung per "
     L"Funk.",
     true},
    {IDC_ORTSTASTE_CODE, L"Edit", L"", true},
    {-1, L"Static", L"-", true},
    {-1, L"Static", L"-", true},
    {-1, L"Static", L"-", true},
    {IDC_ORTSTASTE, L"Button", L"", true},
    {-1, L"Button", L"Fahrzeug", true},
    {-1, L"Button", L"Kurztext", true},
    {-1, L"Button", L"Ortstaste", true},
    {-1, L"Button", L"Richtung", true},
    {IDC_RICHTUNG, L"Button", L"zur Leitstelle", true},
    {IDC_SEND_TEXT, L"Button", L"!", true},
    {-1, L"Button", L"Geräteparameter", true},
    {IDC_BK, L"Button", L"BK", true},
    {IDC_TKI1, L"Button", L"TKI1", true},
    {IDC_TKI2, L"Button", L"TKI2", true},
    {IDC_STATUS_1, L"Button", L"1", true},
    {IDC_STATUS_2, L"Button", L"2", true},
    {IDC_STATUS_3, L"Button", L"3", true},
    {IDC_STATUS_4, L"Button", L"4", true},
    {IDC_STATUS_5, L"Button", L"5", true},
    {IDC_STATUS_6, L"Button", L"6", true},
    {IDC_STATUS_7, L"Button", L"7", true},
    {IDC_STATUS_8, L"Button", L"8", true},
    {IDC_STATUS_9, L"Button", L"9", true},
    {IDC_STATUS_0, L"Button", L"0", true},
    {IDC_STATUS_A, L"Button", L"A", true},
    {IDC_STATUS_B, L"Button", L"B", true},
    {IDC_STATUS_C, L"Button", L"C", true},
    {IDC_STATUS_D, L"Button", L"D", true},
    {IDC_STATUS_E, L"Button", L"E", true},
    {IDC_STATUS_F, L"Button", L"F", true},
    {-1, L"Button", L"", true},
    {-1, L"Button", L"Funkaufschaltung", true},
    {IDC_KEYING_SOFTWARE, L"Button", L"Tarnek2BOS (Software)", false},
    {IDC_KEYING_COM, L"Button", L"Seriell COM", false},
    {IDC_KEYING_LPT, L"Button", L"Parallel LPT", false},
    {-1, L"Button", L"Alarmgeber", true},
    {IDC_ALARM_PREFIX, L"Edit", L"71", false},
    {-1, L"Static", L"-", true},
    {IDC_ALARM_NUMBER, L"Edit", L"", true},
    {IDC_ALARM_SHORT, L"Button", L"Kurz", true},
    {IDC_ALARM_STANDARD, L"Button", L"Standard", true},
    {IDC_ALARM_SIREN, L"Button", L"Sirene", false},
    {IDC_LAMP, L"Static", nullptr, true},
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

RECT WindowRect(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

// Wine's taskbar with the notification area at the bottom of the virtual desktop; it is
// shown only while it holds a tray icon.
HWND Taskbar() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

// The notification area fills the taskbar from its right end, one small icon (with a
// border of two pixels) per icon; ours is the only one.
POINT TrayIconCentre() {
    const RECT bar = WindowRect(Taskbar());
    const int size = GetSystemMetrics(SM_CXSMICON) + 4;
    return {bar.right - size / 2, (bar.top + bar.bottom) / 2};
}

// Our icon is drawn on a dark blue plate, which no other part of the taskbar shows.
bool TrayShowsOurIcon() {
    const POINT centre = TrayIconCentre();
    int plate = 0;
    for (int dx = -6; dx <= 6; dx += 3) {
        for (int dy = -6; dy <= 6; dy += 3) {
            const COLORREF c = ScreenPixel({centre.x + dx, centre.y + dy});
            if (GetRValue(c) == 0 && GetGValue(c) == 0 && GetBValue(c) == 128) ++plate;
        }
    }
    return plate >= 3;
}

// Wine finishes showing a new window in the background, and a minimise or hide that comes
// before that can be undone by it; on a busy machine that takes a while. Once the panel
// stands steadily on the screen, it has been shown.
void WaitUntilOnTheScreen(HWND window) { WaitForSteadyScreen(WindowRect(window)); }

// Finds the minimise box by asking the panel what lies under points of its caption.
POINT MinimiseBox(HWND panel) {
    const RECT rect = WindowRect(panel);
    const int y = rect.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = rect.right - 1; x > rect.left; --x) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(panel, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 10000, &hit);
        if (hit == HTMINBUTTON) return {x - 4, y};
    }
    return {-1, -1};
}

}  // namespace

using FirstDisplay = PanelTest;

TEST_F(FirstDisplay, ShowsEveryControlOfTheTemplateWithTheDefaults) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(Panel().Panel(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    ASSERT_EQ(children.size(), std::size(kTemplate));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        const TemplateControl& expected = kTemplate[i];
        EXPECT_EQ(GetDlgCtrlID(children[i]), expected.id);
        EXPECT_EQ(ClassOf(children[i]), expected.className);
        if (expected.text) {
            EXPECT_EQ(PanelProcess::WindowText(children[i]), expected.text);
        }
        EXPECT_EQ(IsWindowEnabled(children[i]) != FALSE, expected.enabled);
        EXPECT_TRUE(IsWindowVisible(children[i]));
    }

    EXPECT_EQ(PanelProcess::WindowText(Panel().Panel()), L"Quorvel");
    EXPECT_FALSE(Panel().Checked(IDC_ORTSTASTE));
    for (const int flag : {IDC_BK, IDC_TKI1, IDC_TKI2}) EXPECT_TRUE(Panel().Checked(flag));
    EXPECT_TRUE(Panel().WaitForFocus(IDC_ORT)) << "focus on " << Panel().FocusId();
    EXPECT_TRUE(WaitForLamp(Panel().Item(IDC_LAMP), LampState::kIdle))
        << LampName(ReadLamp(Panel().Item(IDC_LAMP)));
    EXPECT_EQ(GetWindowLongW(Panel().Item(IDC_BOS), GWL_STYLE) & ES_RIGHT, ES_RIGHT);

    const RECT rect = WindowRect(Panel().Panel());
    EXPECT_FALSE(TakeScreenshot("panel", &rect).empty());
}

struct TypedText {
    const char* name;
    int field;
    const wchar_t* typed;
    const wchar_t* shown;
};
QUORVEL_PRINTS_AS_NAME(TypedText)

class TypingIntoFields : public PanelTest, public ::testing::WithParamInterface<TypedText> {};

TEST_P(TypingIntoFields, ConvertsToUpperCaseOnlyInTheAddressFields) {
    FocusField(GetParam().field);
    TypeText(GetParam().typed);
    EXPECT_TRUE(WaitUntil([&] { return Panel().Text(GetParam().field) == GetParam().shown; }))
        << ::testing::PrintToString(Panel().Text(GetParam().field));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypingIntoFields,
    ::testing::Values(TypedText{"Ort", IDC_ORT, L"1f", L"1F"},
                      TypedText{"KfzHigh", IDC_KFZ_HIGH, L"5a", L"5A"},
                      TypedText{"KfzLow", IDC_KFZ_LOW, L"bc", L"BC"},
                      TypedText{"OrtstasteCode", IDC_ORTSTASTE_CODE, L"ab", L"AB"},
                      TypedText{"AlarmNumber", IDC_ALARM_NUMBER, L"a1b", L"a1b"},
                      TypedText{"Kurztext", IDC_KURZTEXT, L"Übung läuft", L"Übung läuft"}),
    CaseName());

struct FullField {
    const char* name;
    int field;
    const wchar_t* content;  // typed into the field first, filling it
    int focusAfterOneMore;   // where the focus is after one more character
};
QUORVEL_PRINTS_AS_NAME(FullField)

class TypingPastTheLimit : public PanelTest, public ::testing::WithParamInterface<FullField> {};

// The extra character is dropped; the focus goes on where the table of tab stops says,
// or stays in the two fields that have no auto-advance. The Tab key afterwards proves
// where the focus was: it moves exactly one tab stop on.
TEST_P(TypingPastTheLimit, DropsTheCharacterAndMovesTheFocusOn) {
    const FullField& field = GetParam();
    FocusField(field.field);
    TypeText(field.content);
    ASSERT_TRUE(WaitUntil([&] { return Panel().Text(field.field) == field.content; }));
    ASSERT_TRUE(Panel().WaitForFocus(field.field));
    const std::wstring nextBefore =
        field.focusAfterOneMore != field.field ? Panel().Text(field.focusAfterOneMore) : L"";

    TypeText(L"9");
    PressKey(VK_TAB);
    const HWND afterTab =
        GetNextDlgTabItem(Panel().Panel(), Panel().Item(field.focusAfterOneMore), FALSE);
    ASSERT_TRUE(Panel().WaitForFocus(GetDlgCtrlID(afterTab))) << "focus on " << Panel().FocusId();
    ASSERT_TRUE(Panel().Sync());
    EXPECT_EQ(Panel().Text(field.field), field.content);
    if (field.focusAfterOneMore != field.field) {
        EXPECT_EQ(Panel().Text(field.focusAfterOneMore), nextBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypingPastTheLimit,
    ::testing::Values(FullField{"Ort", IDC_ORT, L"53", IDC_KFZ_HIGH},
                      FullField{"KfzHigh", IDC_KFZ_HIGH, L"12", IDC_KFZ_LOW},
                      FullField{"KfzLow", IDC_KFZ_LOW, L"34", IDC_KURZTEXT},
                      FullField{"OrtstasteCode", IDC_ORTSTASTE_CODE, L"AB", IDC_ORTSTASTE},
                      FullField{"AlarmNumber", IDC_ALARM_NUMBER, L"123", IDC_ALARM_NUMBER}),
    CaseName());

using FieldRules = PanelTest;

TEST_F(FieldRules, TypingAtTheEndOfTheDefaultLocationMovesOnWithoutInserting) {
    FocusField(IDC_ORT, false);
    TypeText(L"3");
    ASSERT_TRUE(Panel().WaitForFocus(IDC_KFZ_HIGH));
    ASSERT_TRUE(Panel().Sync());
    EXPECT_EQ(Panel().Text(IDC_ORT), L"52");
    EXPECT_EQ(Panel().Text(IDC_KFZ_HIGH), L"71");
}

TEST_F(FieldRules, PastingPastTheLimitKeepsWhatFitsAndMovesOn) {
    TypeInto(IDC_KFZ_LOW, L"");
    ASSERT_TRUE(SetClipboardText(L"123"));
    PressChord(VK_CONTROL, 'V');
    ASSERT_TRUE(Panel().WaitForFocus(IDC_KURZTEXT)) << "focus on " << Panel().FocusId();
    EXPECT_EQ(Panel().Text(IDC_KFZ_LOW), L"12");
}

TEST_F(FieldRules, TheShortTextTakesNinetyNineCharacters) {
    const std::wstring longest(99, L'x');
    Panel().SetText(IDC_KURZTEXT, longest);
    FocusField(IDC_KURZTEXT, false);
    TypeText(L"y");
    PressKey(VK_TAB);
    ASSERT_TRUE(Panel().WaitForFocus(IDC_ORTSTASTE_CODE)) << "focus on " << Panel().FocusId();
    EXPECT_EQ(Panel().Text(IDC_KURZTEXT), longest);
}

TEST_F(FieldRules, TabCyclesThroughTheEnabledTabStops) {
    const int cycle[] = {IDC_KFZ_HIGH,     IDC_KFZ_LOW,     IDC_KURZTEXT,       IDC_ORTSTASTE_CODE,
                         IDC_ORTSTASTE,    IDC_BK,          IDC_TKI1,           IDC_TKI2,
                         IDC_ALARM_NUMBER, IDC_ALARM_SHORT, IDC_ALARM_STANDARD, IDC_ORT};
    ASSERT_TRUE(Panel().WaitForFocus(IDC_ORT)) << "focus on " << Panel().FocusId();
    for (const int next : cycle) {
        PressKey(VK_TAB);
        ASSERT_TRUE(Panel().WaitForFocus(next))
            << "expected " << next << ", focus on " << Panel().FocusId();
    }
}

using PrefixCheck = PanelTest;

TEST_F(PrefixCheck, LeavingTheAlarmNumberWithTheDefaultPrefixShowsNothing) {
    TypeInto(IDC_ALARM_NUMBER, L"");
    PressKey(VK_TAB);
    ASSERT_TRUE(Panel().WaitForFocus(IDC_ALARM_SHORT));
    ASSERT_TRUE(Panel().Sync());
    EXPECT_EQ(Panel().FindDialog(L"Fehler ..."), nullptr);
}

// Checks the message box of the prefix check and closes it with Enter; afterwards no
// second box may be up.
void ExpectPrefixMessageAndClose(PanelProcess& panel, HWND message) {
    EXPECT_EQ(PanelProcess::WindowText(GetDlgItem(message, 0xFFFF)),
              L"Prefix bitte 2-stellig eingeben !");
    EXPECT_EQ(GetWindow(message, GW_OWNER), panel.Panel());
    ASSERT_TRUE(BringToForeground(message));
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(message); }));
    ASSERT_TRUE(panel.Sync());
    EXPECT_EQ(panel.FindDialog(L"Fehler ..."), nullptr) << "the message came twice";
}

TEST_F(PrefixCheck, EveryFocusLossWithAShortPrefixShowsTheMessageOnce) {
    // The prefix field is disabled; only a program can change it.
    Panel().SetText(IDC_ALARM_PREFIX, L"7");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("focus loss " + std::to_string(round + 1));
        HWND message = nullptr;
        ASSERT_TRUE(BringToForeground(Panel().Panel()));
        // After a message the focus was requested for the (disabled) prefix field; if the
        // window system gave it, this click is a focus loss of that field and shows the
        // message as well. Right after a message box has closed, Wine sometimes drops a
        // click, so the operator clicks again.
        ASSERT_TRUE(RetryUntil([&] { ClickWindow(Panel().Item(IDC_ALARM_NUMBER)); },
                               [&] {
                                   return Panel().FocusId() == IDC_ALARM_NUMBER ||
                                          (message = Panel().FindDialog(L"Fehler ...")) != nullptr;
                               }))
            << "focus on " << Panel().FocusId();
        if (message) {
            ExpectPrefixMessageAndClose(Panel(), message);
            message = nullptr;
            ASSERT_TRUE(BringToForeground(Panel().Panel()));
            ClickWindow(Panel().Item(IDC_ALARM_NUMBER));
            ASSERT_TRUE(Panel().WaitForFocus(IDC_ALARM_NUMBER));
        }
        PressKey(VK_TAB);
        ASSERT_TRUE(WaitUntil([&] { return (message = Panel().FindDialog(L"Fehler ...")); }));
        if (round == 0) {
            RECT rect;
            GetWindowRect(message, &rect);
            TakeScreenshot("prefix-message", &rect);
        }
        ExpectPrefixMessageAndClose(Panel(), message);
    }
}

using AboutBox = PanelTest;

TEST_F(AboutBox, OpensFromTheSystemMenuAndEachWayOfClosingReturnsToThePanel) {
    enum class Opening { kMenuMnemonic, kCommandInTheAboutBlock };
    enum class Closing { kEnter, kEscape, kOkClick };
    const std::pair<Opening, Closing> runs[] = {
        {Opening::kMenuMnemonic, Closing::kEnter},
        {Opening::kCommandInTheAboutBlock, Closing::kEscape},
        {Opening::kMenuMnemonic, Closing::kOkClick}};
    for (const auto& [opening, closing] : runs) {
        if (opening == Opening::kMenuMnemonic) {
            ASSERT_TRUE(BringToForeground(Panel().Panel()));
            PressChord(VK_MENU, VK_SPACE);
            // Wait until the system menu is up before choosing its item.
            ASSERT_TRUE(WaitUntil([] {
                return FindWindowW(L"#32768", nullptr) != nullptr &&
                       IsWindowVisible(FindWindowW(L"#32768", nullptr));
            }));
            TypeText(L"o");
        } else {
            // Any command code of the block 0x0010 to 0x001F is the about item.
            PostMessageW(Panel().Panel(), WM_SYSCOMMAND, 0x0017, 0);
        }
        HWND about = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (about = Panel().FindDialog(L"Info über Quorvel")); }));
        ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(about) != FALSE; }));
        EXPECT_EQ(GetWindow(about, GW_OWNER), Panel().Panel());
        EXPECT_FALSE(IsWindowEnabled(Panel().Panel()));
        EXPECT_EQ(PanelProcess::WindowText(GetDlgItem(about, IDOK)), L"OK");
        if (closing == Closing::kEnter) {
            const RECT rect = WindowRect(about);
            EXPECT_FALSE(TakeScreenshot("about-box", &rect).empty());
        }

        ASSERT_TRUE(BringToForeground(about));
        switch (closing) {
            case Closing::kEnter: PressKey(VK_RETURN); break;
            case Closing::kEscape: PressKey(VK_ESCAPE); break;
            case Closing::kOkClick: ClickWindow(GetDlgItem(about, IDOK)); break;
        }
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }));
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(Panel().Panel()) != FALSE; }));
    }
}

using Tray = PanelTest;

TEST_F(Tray, MinimiseHidesIntoTheTrayAndADoubleClickBringsThePanelBack) {
    const RECT before = WindowRect(Panel().Panel());
    // The icon of an earlier test may still be on the screen for a moment.
    ASSERT_TRUE(WaitUntil([] { return !TrayShowsOurIcon(); }));

    WaitUntilOnTheScreen(Panel().Panel());
    const POINT minimise = MinimiseBox(Panel().Panel());
    ASSERT_GE(minimise.x, 0) << "no minimise box";
    // Wine finishes showing a new window in the background, and a hide that comes too soon
    // after the panel appeared can be undone by it; so the click is repeated until the panel
    // is hidden with its tray icon shown, and still hidden once it has handled all before.
    const auto hiddenIntoTheTray = [&] {
        return !IsWindowVisible(Panel().Panel()) && WaitUntil(TrayShowsOurIcon) && Panel().Sync() &&
               !IsWindowVisible(Panel().Panel());
    };
    ASSERT_TRUE(RetryUntil([&] { ClickAt(minimise); }, hiddenIntoTheTray));
    EXPECT_FALSE(IsIconic(Panel().Panel()));
    const RECT bar = WindowRect(Taskbar());
    TakeScreenshot("tray", &bar);

    // The other events of the icon leave the panel hidden. They are posted as the shell
    // posts them: Wine's notification area does not keep clicks of different tests apart.
    for (const LPARAM event : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP,
                               WM_MOUSEMOVE, WM_RBUTTONDBLCLK}) {
        PostMessageW(Panel().Panel(), WM_USER + 1, 1, event);
    }
    PostMessageW(Panel().Panel(), WM_USER + 1, 2, WM_LBUTTONDBLCLK);  // another icon's
    // A posted key behind them shows by its caption that they have been handled.
    PostMessageW(Panel().Panel(), WM_COMMAND, MAKEWPARAM(IDC_RICHTUNG, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Panel().Item(IDC_RICHTUNG)));
    ASSERT_TRUE(WaitUntil([&] { return Panel().Text(IDC_RICHTUNG) == L"zum Fahrzeug"; }));
    EXPECT_FALSE(IsWindowVisible(Panel().Panel()));

    DoubleClickAt(TrayIconCentre());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(Panel().Panel()) != FALSE; }));
    EXPECT_TRUE(WaitUntil([&] {
        const RECT after = WindowRect(Panel().Panel());
        return EqualRect(&before, &after) != FALSE;
    })) << "the panel came back elsewhere";
    EXPECT_TRUE(WaitUntil([] { return !TrayShowsOurIcon(); })) << "the tray icon stayed";
}

// The shell refuses a second icon of the same window and identifier, so an icon that the
// test adds first in the panel's name makes the panel's own request fail.
class TrayRefusingThePanel : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        m_taken.cbSize = NOTIFYICONDATAW_V1_SIZE;
        m_taken.hWnd = Panel().Panel();
        m_taken.uID = 1;
        m_taken.uFlags = NIF_TIP;
        lstrcpynW(m_taken.szTip, L"belegt", 64);
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &m_taken));
        m_iconTaken = true;
    }
    void TearDown() override {
        if (m_iconTaken) Shell_NotifyIconW(NIM_DELETE, &m_taken);
    }

    NOTIFYICONDATAW m_taken{};
    bool m_iconTaken = false;
};

TEST_F(TrayRefusingThePanel, MinimiseLeavesThePanelMinimisedAsAnOrdinaryWindow) {
    WaitUntilOnTheScreen(Panel().Panel());
    const POINT minimise = MinimiseBox(Panel().Panel());
    ASSERT_GE(minimise.x, 0) << "no minimise box";
    // Wine ignores a minimise that comes within a moment of the window's first showing.
    ASSERT_TRUE(RetryUntil(
        [&] { ClickAt(minimise); },
        [&] { return IsIconic(Panel().Panel()) != FALSE || !IsWindowVisible(Panel().Panel()); }));
    ASSERT_TRUE(Panel().Sync());
    EXPECT_TRUE(IsWindowVisible(Panel().Panel())) << "hidden without a way back";
    EXPECT_TRUE(IsIconic(Panel().Panel()));

    ShowWindow(Panel().Panel(), SW_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(Panel().Panel()); }));
}

TEST_F(Tray, AMinimiseCommandWithOtherLowBitsReallyMinimises) {
    WaitUntilOnTheScreen(Panel().Panel());
    // Wine ignores a minimise that comes within a moment of the window's first showing.
    ASSERT_TRUE(
        RetryUntil([&] { PostMessageW(Panel().Panel(), WM_SYSCOMMAND, SC_MINIMIZE | 0x2, 0); },
                   [&] { return IsIconic(Panel().Panel()) != FALSE; }));
    ASSERT_TRUE(Panel().Sync());
    EXPECT_FALSE(TrayShowsOurIcon());
    ShowWindow(Panel().Panel(), SW_RESTORE);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(Panel().Panel()); }));
}

struct Ending {
    const char* name;
    int focus;  // the control that has the focus, 0 for the first one
    WORD key;   // pressed alone, or with Alt for Alt+F4
    bool withAlt;
};
QUORVEL_PRINTS_AS_NAME(Ending)

class EndingThePanel : public PanelTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndingThePanel, EndsTheProgramLeavingNoTrayIcon) {
    if (GetParam().focus) FocusField(GetParam().focus, false);
    if (GetParam().withAlt) {
        PressChord(VK_MENU, GetParam().key);
    } else {
        PressKey(GetParam().key);
    }
    DWORD exitCode = 1;
    ASSERT_TRUE(Panel().WaitForExit(exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(TrayShowsOurIcon());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EndingThePanel,
    ::testing::Values(Ending{"EnterInAField", 0, VK_RETURN, false},
                      Ending{"EnterInTheShortText", IDC_KURZTEXT, VK_RETURN, false},
                      Ending{"EnterOnACheckBox", IDC_BK, VK_RETURN, false},
                      Ending{"Escape", 0, VK_ESCAPE, false}, Ending{"AltF4", 0, VK_F4, true}),
    CaseName());

}  // namespace quorvel
