#include <windows.h>
#include <shellapi.h>

#include "res/resource.h"
#include "ui/about_dlg.h"
#include "ui/application.h"
#include "ui/tester_dlg.h"

namespace quorvel::ui {

namespace {

// The first form of the tray record: 88 bytes in the 8-bit character version, which every
// shell understands.
NOTIFYICONDATAA TrayRecord(HWND window) {
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window;
    record.uID = kTrayIconId;
    return record;
}

}  // namespace

BOOL CTesterDlg::OnInitDialog() {
    CDialogBase::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t text[64] = {};
        if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 64) > 0) {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
        }
    }

    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    return TRUE;
}

// The about item answers to its whole block of 16 command codes; the minimise command hides
// the panel into the tray instead of minimising it, so a minimise whose low bits differ is
// left to the default handling. The tray icon is the only way back to a hidden panel: when
// the shell refuses it, the panel is left to the default handling too and minimised as an
// ordinary window. An icon still there from before (the window system may show the panel
// again behind its back) serves as it is.
std::optional<LRESULT> CTesterDlg::OnSysCommand(WPARAM nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return 0;
    }
    if (nID == SC_MINIMIZE) {
        if (!m_bTrayIconShown) {
            NOTIFYICONDATAA record = TrayRecord(m_hWnd);
            record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
            record.uCallbackMessage = WM_TRAYNOTIFY;
            record.hIcon = CApplication::LoadIcon(IDR_MAINFRAME);
            lstrcpynA(record.szTip, "Quorvel", sizeof record.szTip);
            m_bTrayIconShown = Shell_NotifyIconA(NIM_ADD, &record) != FALSE;
        }
        if (!m_bTrayIconShown) return std::nullopt;
        ShowWindow(m_hWnd, SW_HIDE);
        return 0;
    }
    return std::nullopt;
}

std::optional<LRESULT> CTesterDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == kTrayIconId && lParam == WM_LBUTTONDBLCLK) {
        ShowWindow(m_hWnd, SW_SHOW);
        NOTIFYICONDATAA record = TrayRecord(m_hWnd);
        Shell_NotifyIconA(NIM_DELETE, &record);
        m_bTrayIconShown = false;
    }
    return 0;
}

// While iconic the panel draws its icon centred in the client area itself.
std::optional<LRESULT> CTesterDlg::OnPaint(WPARAM, LPARAM) {
    if (!IsIconic(m_hWnd)) return std::nullopt;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return 0;
}

std::optional<LRESULT> CTesterDlg::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_hIcon);
}

}  // namespace quorvel::ui
