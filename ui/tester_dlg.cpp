#include "ui/tester_dlg.h"

#include "res/resource.h"
#include "ui/application.h"

CTesterDlg::CTesterDlg(HWND parent)
    : CDialogBase(IDD_TESTER_DIALOG, parent), m_hIcon(CApplication::LoadIcon(IDR_MAINFRAME)) {
    m_bmpLampBusy.Load(IDB_LAMP_BUSY);
    m_bmpLampIdle.Load(IDB_LAMP_IDLE);
}

int CTesterDlg::RefreshPanelValues() { return UpdateData(TRUE); }

// The order of the exchange is the order of the values; both directions walk it.
void CTesterDlg::DoDataExchange(CDataExchange& dx) {
    PanelValues& v = m_values;
    ExchangeText(dx, IDC_BOS, v.m_strBos, kBosMaxChars);
    ExchangeText(dx, IDC_LAND, v.m_strLand, kLandMaxChars);
    ExchangeText(dx, IDC_ORT, v.m_strOrt, kOrtMaxChars);
    ExchangeCheck(dx, IDC_ORTSTASTE, v.m_bOrtstaste);
    ExchangeText(dx, IDC_KFZ_LOW, v.m_strKfzLow, kKfzHalfMaxChars);
    ExchangeText(dx, IDC_ORTSTASTE_CODE, v.m_strOrtstasteCode, kOrtstasteCodeMaxChars);
    ExchangeText(dx, IDC_KURZTEXT, v.m_strKurztext, kKurztextMaxChars);
    ExchangeText(dx, IDC_KFZ_HIGH, v.m_strKfzHigh, kKfzHalfMaxChars);
    ExchangeCheck(dx, IDC_BK, v.m_bBK);
    ExchangeCheck(dx, IDC_TKI1, v.m_bTKI1);
    ExchangeCheck(dx, IDC_TKI2, v.m_bTKI2);
    ExchangeText(dx, IDC_ALARM_PREFIX, v.m_strAlarmPrefix, kAlarmPrefixMaxChars);
    ExchangeText(dx, IDC_ALARM_NUMBER, v.m_strAlarmNumber, kAlarmNumberMaxChars);
}

bool CTesterDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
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
