#include "ui/tester_dlg.h"

#include "res/resource.h"
#include "ui/application.h"
#include "ui/soak_leak.h"

namespace quorvel::ui {

CTesterDlg::CTesterDlg(HWND parent)
    : CDialogBase(IDD_TESTER_DIALOG, parent), m_hIcon(CApplication::LoadIcon(IDR_MAINFRAME)) {
    m_bmpLampBusy.Load(IDB_LAMP_BUSY);
    m_bmpLampIdle.Load(IDB_LAMP_IDLE);
}

int CTesterDlg::RefreshPanelValues() { return UpdateData(TRUE); }

// The order of the exchange is the order of the values; both directions walk it.
void CTesterDlg::DoDataExchange(CDataExchange& dx) {
    panel::PanelValues& v = m_values;
    ExchangeText(dx, IDC_BOS, v.m_strBos, panel::kBosMaxChars);
    ExchangeText(dx, IDC_LAND, v.m_strLand, panel::kLandMaxChars);
    ExchangeText(dx, IDC_ORT, v.m_strOrt, panel::kOrtMaxChars);
    ExchangeCheck(dx, IDC_ORTSTASTE, v.m_bOrtstaste);
    ExchangeText(dx, IDC_KFZ_LOW, v.m_strKfzLow, panel::kKfzHalfMaxChars);
    ExchangeText(dx, IDC_ORTSTASTE_CODE, v.m_strOrtstasteCode, panel::kOrtstasteCodeMaxChars);
    ExchangeText(dx, IDC_KURZTEXT, v.m_strKurztext, panel::kKurztextMaxChars);
    ExchangeText(dx, IDC_KFZ_HIGH, v.m_strKfzHigh, panel::kKfzHalfMaxChars);
    ExchangeCheck(dx, IDC_BK, v.m_bBK);
    ExchangeCheck(dx, IDC_TKI1, v.m_bTKI1);
    ExchangeCheck(dx, IDC_TKI2, v.m_bTKI2);
    ExchangeText(dx, IDC_ALARM_PREFIX, v.m_strAlarmPrefix, panel::kAlarmPrefixMaxChars);
    ExchangeText(dx, IDC_ALARM_NUMBER, v.m_strAlarmNumber, panel::kAlarmNumberMaxChars);
}

bool CTesterDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        soak_leak::KeyPressed(LOWORD(wParam));
    return RouteMessage<CTesterDlg>(*this, kRoutes, message, wParam, lParam, result);
}

// A full field hands the focus on to the next tab stop, so that an address can be typed
// in one go; the character that did not fit is dropped.
void CTesterDlg::OnEditMaxText() {
    HWND focus = GetFocus();
    if (!focus) return;
    HWND next = GetNextDlgTabItem(m_hWnd, focus, FALSE);
    if (next) SetFocus(next);
}

void CTesterDlg::OnAlarmFieldKillFocus() {
    RefreshPanelValues();
    if (m_values.m_strAlarmPrefix.size() == 2) return;
    MessageBoxW(m_hWnd, L"Prefix bitte 2-stellig eingeben !", L"Fehler ...", MB_OK);
    SetFocus(GetDlgItem(IDC_ALARM_PREFIX));
}

}  // namespace quorvel::ui
