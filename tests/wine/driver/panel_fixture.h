#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/case_name.h"
#include "tests/wine/driver/operator_input.h"
#include "tests/wine/driver/panel_process.h"
#include "tests/wine/driver/polling.h"

namespace quorvel {

// Prints a case of a parameterised test by its name in failure messages.
#define QUORVEL_PRINTS_AS_NAME(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One Quorvel.exe per test, in the test's own working directory, in the foreground.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override { StartPanel(); }

    void StartPanel() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        if (m_workDirectory.empty()) m_workDirectory = FreshWorkDirectory(name);
        m_panel.reset();
        m_panel = std::make_unique<PanelProcess>(m_workDirectory);
        ASSERT_TRUE(m_panel->Started()) << "the panel did not appear";
        ASSERT_TRUE(BringToForeground(m_panel->Panel()));
    }

    void AttachPanel() {
        m_panel = std::make_unique<PanelProcess>(PanelProcess::Attach{});
        ASSERT_TRUE(m_panel->Started()) << "the panel did not appear";
        ASSERT_TRUE(BringToForeground(m_panel->Panel()));
    }

    // Gives the field the focus as a click does, with its whole text selected, so that
    // typing replaces it.
    void FocusField(int controlId, bool selectAll = true) {
        // A click into the field that already has the focus could land after the selection
        // below, as input is delivered later than messages.
        if (Panel().FocusId() != controlId) ClickWindow(Panel().Item(controlId));
        ASSERT_TRUE(Panel().WaitForFocus(controlId)) << "focus on " << Panel().FocusId();
        // Typing goes to the foreground window, and a click still being handled (the field
        // holds the mouse until the button is up) may move the caret after the selection is
        // made: the selection is made again until it holds with the click done.
        // A check box has no selection.
        wchar_t className[16] = {};
        GetClassNameW(Panel().Item(controlId), className, 16);
        const bool edit = lstrcmpiW(className, L"Edit") == 0;
        const DWORD length = static_cast<DWORD>(Panel().Text(controlId).size());
        const DWORD start = selectAll ? 0 : length;
        ASSERT_TRUE(RetryUntil(
            [&] {
                BringToForeground(Panel().Panel());
                DWORD_PTR ignored = 0;
                if (edit) {
                    SendMessageTimeoutW(Panel().Item(controlId), EM_SETSEL, start, length,
                                        SMTO_NORMAL, 10000, &ignored);
                }
            },
            [&] {
                return Panel().CaptureWindow() == nullptr &&
                       (!edit || Panel().Selection(controlId) == std::make_pair(start, length));
            }))
            << "the selection did not hold";
    }

    void TypeInto(int controlId, const std::wstring& text) {
        FocusField(controlId);
        if (text.empty()) {
            PressKey(VK_DELETE);
        } else {
            TypeText(text);
        }
        ASSERT_TRUE(WaitUntil([&] { return Panel().Text(controlId) == text; }))
            << "field " << controlId << " reads "
            << ::testing::PrintToString(Panel().Text(controlId));
    }

    // Waits until the commands of the keys pressed so far have returned. Wine's player
    // handles sent messages while it plays, so a sent message proves nothing; a posted one
    // waits for the modal loop. The direction key, posted twice, shows by its caption when
    // the loop took it, and leaves the direction as it was.
    bool WaitForKeysDone() {
        const std::wstring before = Panel().Text(IDC_RICHTUNG);
        const std::wstring other = before == L"zum Fahrzeug" ? L"zur Leitstelle" : L"zum Fahrzeug";
        for (const std::wstring& caption : {other, before}) {
            PostMessageW(Panel().Panel(), WM_COMMAND, MAKEWPARAM(IDC_RICHTUNG, BN_CLICKED),
                         reinterpret_cast<LPARAM>(Panel().Item(IDC_RICHTUNG)));
            if (!WaitUntil([&] { return Panel().Text(IDC_RICHTUNG) == caption; })) return false;
        }
        return true;
    }

    PanelProcess& Panel() { return *m_panel; }
    std::string WorkFile(const std::string& name) const { return m_workDirectory + "/" + name; }

    std::string m_workDirectory;
    std::unique_ptr<PanelProcess> m_panel;
};

}  // namespace quorvel
