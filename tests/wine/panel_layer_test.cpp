// The window layer and the panel in-process, on the real templates: the field exchange,
// the routing table, the busy lamp around a key's sound, the system menu and the icons.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "res/resource.h"
#include "tests/support/known_signal_files.h"
#include "tests/support/test_support.h"
#include "tests/wine/modal_run.h"
#include "ui/tester_dlg.h"

namespace quorvel {

namespace {

// Reads at most 255 characters and the terminator; a longer text comes back cut. The largest limit
// in kTextFields is 99, so those texts fit.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// One row serves both directions: the load test compares `shown` and `limit` with the control, the
// refresh test puts `typed` into it and expects `savedCp1252` in the member behind `value`.
struct TextField {
    int id;
    int limit;
    const wchar_t* shown;     // after the load exchange of the defaults
    const wchar_t* typed;     // put into the control before a save
    const char* savedCp1252;  // what the save makes of it
    std::string panel::PanelValues::*value;
};

// Each `typed` differs from its `shown`, so a field that the refresh skips keeps its old value and
// fails; the empty one for IDC_KFZ_LOW must replace "61". The saved short text is split after \xDC
// because a hex escape takes in every hex digit that follows, and the "b" of "bung" is one.
const TextField kTextFields[] = {
    {IDC_BOS, 1, L"3", L"4", "4", &panel::PanelValues::m_strBos},
    {IDC_LAND, 1, L"D", L"E", "E", &panel::PanelValues::m_strLand},
    {IDC_ORT, 2, L"52", L"1F", "1F", &panel::PanelValues::m_strOrt},
    {IDC_KFZ_LOW, 2, L"61", L"", "", &panel::PanelValues::m_strKfzLow},
    {IDC_ORTSTASTE_CODE, 2, L"", L"4C", "4C", &panel::PanelValues::m_strOrtstasteCode},
    {IDC_KURZTEXT, 99,
     L"Dieses Programm erzeugt Kurztext-Telegramme gemaess TR-BOS zur Text-Uebertragung per "
     L"Funk.",
     L"Übung Löschzug ß",
     "\xDC"
     "bung L\xF6schzug \xDF",
     &panel::PanelValues::m_strKurztext},
    {IDC_KFZ_HIGH, 2, L"71", L"A2", "A2", &panel::PanelValues::m_strKfzHigh},
    {IDC_ALARM_PREFIX, 2, L"71", L"7", "7", &panel::PanelValues::m_strAlarmPrefix},
    {IDC_ALARM_NUMBER, 3, L"", L"5a9", "5a9", &panel::PanelValues::m_strAlarmNumber},
};

// The refresh test sets each box to the opposite of `shown`, so a box shown checked must be read
// back as 0 and an unchecked one as 1.
struct CheckField {
    int id;
    bool shown;
    int panel::PanelValues::*value;
};

const CheckField kCheckFields[] = {
    {IDC_ORTSTASTE, false, &panel::PanelValues::m_bOrtstaste},
    {IDC_BK, true, &panel::PanelValues::m_bBK},
    {IDC_TKI1, true, &panel::PanelValues::m_bTKI1},
    {IDC_TKI2, true, &panel::PanelValues::m_bTKI2},
};

// Plays nothing; notes what the lamp showed on screen when the sound would have started.
class LampWatchingPlayer final : public sound::SoundPlayer {
public:
    explicit LampWatchingPlayer(HWND lamp) : m_lamp(lamp) {}
    // Runs inside the panel's click handler, so the pixel is read while that handler is still at
    // work. It looks at the screen and not at a state of the panel: a lamp that was switched but
    // not yet repainted counts as dark.
    sound::PlaybackResult Play(const std::vector<std::uint8_t>&) override {
        ++plays;
        greenLitWhilePlaying = GreenLampLit(m_lamp);
        return {};
    }
    // Tests one pixel in the lamp's client area. The limit on red rejects white and light grey,
    // which have a high green part too. It also rejects CLR_INVALID, which GetPixel returns for a
    // clipped point: its red part is 255, so a covered lamp reads as not lit.
    static bool GreenLampLit(HWND lamp) {
        HDC dc = GetDC(lamp);
        const COLORREF green = GetPixel(dc, 7, 23);
        ReleaseDC(lamp, dc);
        return GetGValue(green) > 200 && GetRValue(green) < 160;
    }
    int plays = 0;
    bool greenLitWhilePlaying = false;

private:
    HWND m_lamp;
};

// Sends the notification a button would send to its parent, with the id in the low word and
// BN_CLICKED in the high word. SendMessageW returns only after the handler has finished, so
// callers can check the results at once. The focus does not move.
void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

TEST(PanelExchange, LoadPutsEveryValueWithItsLimitIntoItsControl) {
    ui::CTesterDlg panel;
    RunModal(panel, [](HWND dialog) {
        for (const TextField& field : kTextFields) {
            HWND control = GetDlgItem(dialog, field.id);
            EXPECT_EQ(TextOf(control), field.shown) << "field " << field.id;
            EXPECT_EQ(SendMessageW(control, EM_GETLIMITTEXT, 0, 0), field.limit)
                << "field " << field.id;
        }
        for (const CheckField& field : kCheckFields) {
            EXPECT_EQ(IsDlgButtonChecked(dialog, field.id) == BST_CHECKED, field.shown)
                << "check box " << field.id;
        }
    });
}

TEST(PanelExchange, LoadShowsCodePage1252TextsAsTheirCharacters) {
    ui::CTesterDlg panel;
    // Set before the dialog opens, so that the load exchange has to convert it. Byte 0x80 tells
    // the code pages apart: it is the euro sign in 1252 but a control character in Latin-1.
    panel.m_values.m_strKurztext = "\xC4rzte \x80 \xFC";
    RunModal(panel, [](HWND dialog) {
        EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_KURZTEXT)), L"Ärzte € ü");
    });
}

TEST(PanelExchange, RefreshReadsEveryControlIntoItsValue) {
    ui::CTesterDlg panel;
    int result = 0;
    RunModal(panel, [&](HWND dialog) {
        for (const TextField& field : kTextFields) {
            SetWindowTextW(GetDlgItem(dialog, field.id), field.typed);
        }
        for (const CheckField& field : kCheckFields) {
            CheckDlgButton(dialog, field.id, field.shown ? BST_UNCHECKED : BST_CHECKED);
        }
        // Called while the window still exists, since the values come from its controls. The
        // checks below can wait until the dialog has closed because they read only the panel
        // object.
        result = panel.RefreshPanelValues();
    });
    EXPECT_EQ(result, 1);
    for (const TextField& field : kTextFields) {
        EXPECT_EQ(panel.m_values.*field.value, field.savedCp1252) << "field " << field.id;
    }
    for (const CheckField& field : kCheckFields) {
        EXPECT_EQ(panel.m_values.*field.value, field.shown ? 0 : 1) << "check box " << field.id;
    }
}

TEST(PanelExchange, RefreshCutsATextBeyondItsLimitAndReadsTheRest) {
    ui::CTesterDlg panel;
    // Starts at 1 so that the 0 expected below can only come from the call.
    int result = 1;
    std::wstring shown;
    RunModal(panel, [&](HWND dialog) {
        // Only a program can put more into a field than its limit lets the operator type.
        SetWindowTextW(GetDlgItem(dialog, IDC_ORT), L"123");
        SetWindowTextW(GetDlgItem(dialog, IDC_KFZ_LOW), L"45");  // read after the failed check
        // The cut must show in both places: "123" in a field of two becomes "12" in the value and
        // in the control itself. The control has to be read here, before its window is gone.
        result = panel.RefreshPanelValues();
        wchar_t text[16] = {};
        GetWindowTextW(GetDlgItem(dialog, IDC_ORT), text, 16);
        shown = text;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(panel.m_values.m_strOrt, "12");
    EXPECT_EQ(shown, L"12");
    EXPECT_EQ(panel.m_values.m_strKfzLow, "45");
}

TEST(PanelRoutes, HoldExactlyTheThirtyFourBindings) {
    using Binding = std::tuple<UINT, UINT, int>;
    std::vector<Binding> expected = {
        {WM_SYSCOMMAND, 0, 0},
        {WM_PAINT, 0, 0},
        {WM_QUERYDRAGICON, 0, 0},
        {ui::WM_TRAYNOTIFY, 0, 0},
        {WM_COMMAND, BN_CLICKED, IDC_RICHTUNG},
        {WM_COMMAND, BN_CLICKED, IDC_SEND_TEXT},
        {WM_COMMAND, BN_CLICKED, IDC_ALARM_STANDARD},
        {WM_COMMAND, BN_CLICKED, IDC_ALARM_SIREN},
        {WM_COMMAND, BN_CLICKED, IDC_ALARM_SHORT},
        {WM_COMMAND, EN_KILLFOCUS, IDC_ALARM_PREFIX},
        {WM_COMMAND, EN_KILLFOCUS, IDC_ALARM_NUMBER},
    };
    // IDC_ALARM_NUMBER and IDC_KURZTEXT have limits too but are expected to have no EN_MAXTEXT
    // row. IDC_ALARM_PREFIX is bound twice, here and for EN_KILLFOCUS, which is why the
    // notification is part of a binding.
    for (const int id : {IDC_BOS, IDC_LAND, IDC_KFZ_HIGH, IDC_ORT, IDC_KFZ_LOW, IDC_ORTSTASTE_CODE,
                         IDC_ALARM_PREFIX}) {
        expected.emplace_back(WM_COMMAND, EN_MAXTEXT, id);
    }
    // Relies on consecutive ids for the status keys. With 11 rows above and 7 for EN_MAXTEXT, a
    // total of thirty-four needs 16 ids in this range.
    for (int id = IDC_STATUS_1; id <= IDC_STATUS_F; ++id) {
        expected.emplace_back(WM_COMMAND, BN_CLICKED, id);
    }
    std::vector<Binding> actual;
    for (const ui::RouteRow<ui::CTesterDlg>& row : ui::CTesterDlg::kRoutes) {
        actual.emplace_back(row.message, row.notification, row.controlId);
        // Exactly one of the two handler pointers may be set: the comparison fails when both are
        // null and when both are filled. The next check ties the command handler to WM_COMMAND.
        EXPECT_NE(row.onMessage == nullptr, row.onCommand == nullptr);
        EXPECT_EQ(row.onCommand != nullptr, row.message == WM_COMMAND);
    }
    // Sorting makes the order of the rows in the table irrelevant and puts equal bindings side by
    // side, which adjacent_find needs. A double row would fail the comparison too, but without
    // saying why.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(std::adjacent_find(actual.begin(), actual.end()), actual.end()) << "a binding twice";
    EXPECT_EQ(actual, expected);
}

TEST(PanelCommands, EachStatusKeySendsItsValueWithTheLampBusyWhileItPlays) {
    // The second number is the status value and also the index into kStatusKeyFiles, so a key
    // wired to its neighbour's value produces a file with the wrong checksum.
    const std::pair<int, int> keys[] = {
        {IDC_STATUS_0, 0},  {IDC_STATUS_1, 1},  {IDC_STATUS_2, 2},  {IDC_STATUS_3, 3},
        {IDC_STATUS_4, 4},  {IDC_STATUS_5, 5},  {IDC_STATUS_6, 6},  {IDC_STATUS_7, 7},
        {IDC_STATUS_8, 8},  {IDC_STATUS_9, 9},  {IDC_STATUS_A, 10}, {IDC_STATUS_B, 11},
        {IDC_STATUS_C, 12}, {IDC_STATUS_D, 13}, {IDC_STATUS_E, 14}, {IDC_STATUS_F, 15}};
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / "quorvel-panel-commands";
    std::filesystem::create_directories(directory);
    ui::CTesterDlg panel;
    panel.m_soundOutput.fileName = (directory / "panel.wav").string();
    RunModal(panel, [&](HWND dialog) {
        HWND lamp = GetDlgItem(dialog, IDC_LAMP);
        // The player needs the lamp's window, which exists only while the dialog is open, so it is
        // created in here and not beside the panel.
        LampWatchingPlayer player(lamp);
        panel.m_soundOutput.player = &player;
        for (const auto& [id, status] : keys) {
            SCOPED_TRACE("status " + std::to_string(status));
            // Cleared before each click; otherwise a true left by the previous key would pass for
            // a key that never reached the player.
            player.greenLitWhilePlaying = false;
            Click(dialog, id);
            EXPECT_TRUE(player.greenLitWhilePlaying);
            EXPECT_FALSE(LampWatchingPlayer::GreenLampLit(lamp));

            const std::vector<std::uint8_t> file = ReadFileBytes(panel.m_soundOutput.fileName);
            EXPECT_EQ(file.size(), kStatusFileBytes);
            EXPECT_EQ(Crc32(file), kStatusKeyFiles[status].toControlCentre);
        }
        // One playback for each of the 16 keys. The count also serves as the mark for the failing
        // case below, where it must not move.
        EXPECT_EQ(player.plays, 16);

        // A file that cannot be created: nothing is played, and the lamp ends idle.
        panel.m_soundOutput.fileName = directory.string();
        Click(dialog, IDC_ALARM_STANDARD);
        Click(dialog, IDC_SEND_TEXT);
        EXPECT_EQ(player.plays, 16);
        EXPECT_FALSE(LampWatchingPlayer::GreenLampLit(lamp));
        // The player is a local of this lambda and the panel outlives it, so the pointer is taken
        // back before it would dangle.
        panel.m_soundOutput.player = nullptr;
    });
}

TEST(PanelWindow, SystemMenuEndsWithTheAboutItemAndBothIconsAreTheProgramIcon) {
    ui::CTesterDlg panel;
    RunModal(panel, [](HWND dialog) {
        HMENU menu = GetSystemMenu(dialog, FALSE);
        ASSERT_NE(menu, nullptr);
        const int count = GetMenuItemCount(menu);
        // The checks below read the last item and the one before it, at count - 1 and count - 2;
        // with fewer than two items the second position would be negative.
        ASSERT_GE(count, 2);
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), L"Inf&o über Velkor...");
        EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
        // The state can carry other flags beside the separator bit, so only that bit is compared.
        EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR,
                  static_cast<UINT>(MF_SEPARATOR));

        const LRESULT big = SendMessageW(dialog, WM_GETICON, ICON_BIG, 0);
        EXPECT_NE(big, 0);
        // Handles are compared, not pictures. This works because LoadIconW returns a shared icon:
        // loading the same resource again gives the same handle.
        EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), big);
        EXPECT_EQ(reinterpret_cast<HICON>(big),
                  LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));
    });
}

namespace {

// WM_APP is 0x8000, so this message is 0x8001, the number the fault report is searched for.
constexpr UINT kFaultyMessage = WM_APP + 1;
constexpr UINT kHealthyMessage = WM_APP + 2;

// A dialog whose handler of one message fails, as a fault of the program would.
class FaultyDialog final : public ui::CDialogBase {
public:
    FaultyDialog() : ui::CDialogBase(IDD_ABOUTBOX) {}
    int healthyHandled = 0;

protected:
    // The exception leaves the handler before `result` is set. The healthy message is counted
    // because its result alone proves little: a dialog also answers 0 to a private message that it
    // does not handle.
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message == kFaultyMessage) throw std::runtime_error("Testfehler im Handler");
        if (message != kHealthyMessage) return false;
        ++healthyHandled;
        result = 0;
        return true;
    }
};

// #32770 is the window class of all system dialogs, message boxes included, so the title has to
// single out the report. The search covers the top-level windows of the whole desktop.
HWND FindFaultBox() { return FindWindowW(L"#32770", L"Interner Fehler"); }

}  // namespace

// The report names the message and the exception and the dialog goes on; a fault while the
// box is open (as its own modal loop dispatches to the dialog) opens no second box.
TEST(DialogFaults, AnExceptionInAHandlerIsReportedAndTheDialogGoesOn) {
    FaultyDialog dialog;
    std::wstring reported;
    bool secondBox = false;
    RunModal(dialog, [&](HWND window) {
        // The faulty SendMessageW below does not return while the report box is open, so a second
        // thread has to read the box and close it.
        std::thread operatorThread([&] {
            HWND box = nullptr;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(box = FindFaultBox()) && std::chrono::steady_clock::now() < deadline)
                Sleep(10);
            // Without a box after 20 seconds `reported` stays empty, and the searches for its text
            // fail after the dialog has ended.
            if (!box) return;
            wchar_t text[512] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 512);
            reported = text;
            DWORD_PTR ignored = 0;
            // Handled by the dialog's thread from within the box's own loop. If this fault opened
            // a second box, the call would not return until that box closed; the timeout ends the
            // wait after 20 seconds so that the search below can find it.
            SendMessageTimeoutW(window, kFaultyMessage, 0, 0, SMTO_NORMAL, 20000, &ignored);
            secondBox = FindFaultBox() != box;
            // Posted and not sent, so that this thread need not wait while the box closes.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        SendMessageW(window, kFaultyMessage, 0x3F3, 0x1234);
        // The thread writes to locals of this test by reference, so it must have ended before they
        // are read or go out of scope.
        operatorThread.join();
        EXPECT_EQ(FindFaultBox(), nullptr);
        EXPECT_EQ(SendMessageW(window, kHealthyMessage, 0, 0), 0);
    });
    // The text was copied before the second fault was sent, so it has to carry the first one's
    // parameters: 0x3F3 and 0x1234, padded to eight digits.
    EXPECT_NE(reported.find(L"0x8001"), std::wstring::npos) << ::testing::PrintToString(reported);
    EXPECT_NE(reported.find(L"wParam 0x000003F3, lParam 0x00001234"), std::wstring::npos);
    EXPECT_NE(reported.find(L"Testfehler im Handler"), std::wstring::npos);
    EXPECT_FALSE(secondBox);
    EXPECT_EQ(dialog.healthyHandled, 1);
}

}  // namespace quorvel
