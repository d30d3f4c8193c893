#include "res/resource.h"
#include "ui/tester_dlg.h"

namespace quorvel::ui {

// The panel's routing table. Each (message, notification, control) appears once, so the
// order of the rows does not matter; it is kept as the table was first laid out.
const std::array<RouteRow<CTesterDlg>, CTesterDlg::kRouteCount> CTesterDlg::kRoutes = {{
    MessageRow(WM_SYSCOMMAND, &CTesterDlg::OnSysCommand),
    MessageRow(WM_PAINT, &CTesterDlg::OnPaint),
    MessageRow(WM_QUERYDRAGICON, &CTesterDlg::OnQueryDragIcon),
    CommandRow(EN_MAXTEXT, IDC_BOS, &CTesterDlg::OnEditMaxText),
    CommandRow(BN_CLICKED, IDC_STATUS_0, &CTesterDlg::OnStatusKey<0>),
    CommandRow(BN_CLICKED, IDC_RICHTUNG, &CTesterDlg::OnDirection),
    CommandRow(BN_CLICKED, IDC_STATUS_1, &CTesterDlg::OnStatusKey<1>),
    CommandRow(BN_CLICKED, IDC_STATUS_A, &CTesterDlg::OnStatusKey<10>),
    CommandRow(BN_CLICKED, IDC_STATUS_B, &CTesterDlg::OnStatusKey<11>),
    CommandRow(BN_CLICKED, IDC_STATUS_C, &CTesterDlg::OnStatusKey<12>),
    CommandRow(BN_CLICKED, IDC_STATUS_D, &CTesterDlg::OnStatusKey<13>),
    CommandRow(BN_CLICKED, IDC_STATUS_E, &CTesterDlg::OnStatusKey<14>),
    CommandRow(BN_CLICKED, IDC_STATUS_F, &CTesterDlg::OnStatusKey<15>),
    CommandRow(BN_CLICKED, IDC_STATUS_2, &CTesterDlg::OnStatusKey<2>),
    CommandRow(BN_CLICKED, IDC_STATUS_3, &CTesterDlg::OnStatusKey<3>),
    CommandRow(BN_CLICKED, IDC_STATUS_4, &CTesterDlg::OnStatusKey<4>),
    CommandRow(BN_CLICKED, IDC_STATUS_5, &CTesterDlg::OnStatusKey<5>),
    CommandRow(BN_CLICKED, IDC_STATUS_6, &CTesterDlg::OnStatusKey<6>),
    CommandRow(BN_CLICKED, IDC_STATUS_7, &CTesterDlg::OnStatusKey<7>),
    CommandRow(BN_CLICKED, IDC_STATUS_8, &CTesterDlg::OnStatusKey<8>),
    CommandRow(BN_CLICKED, IDC_STATUS_9, &CTesterDlg::OnStatusKey<9>),
    CommandRow(BN_CLICKED, IDC_SEND_TEXT, &CTesterDlg::SendShortText),
    CommandRow(BN_CLICKED, IDC_ALARM_STANDARD, &CTesterDlg::OnAlarmStandard),
    CommandRow(BN_CLICKED, IDC_ALARM_SIREN, &CTesterDlg::OnSiren),
    CommandRow(BN_CLICKED, IDC_ALARM_SHORT, &CTesterDlg::OnAlarmShort),
    CommandRow(EN_KILLFOCUS, IDC_ALARM_PREFIX, &CTesterDlg::OnAlarmFieldKillFocus),
    CommandRow(EN_KILLFOCUS, IDC_ALARM_NUMBER, &CTesterDlg::OnAlarmFieldKillFocus),
    CommandRow(EN_MAXTEXT, IDC_LAND, &CTesterDlg::OnEditMaxText),
    CommandRow(EN_MAXTEXT, IDC_KFZ_HIGH, &CTesterDlg::OnEditMaxText),
    CommandRow(EN_MAXTEXT, IDC_ORT, &CTesterDlg::OnEditMaxText),
    CommandRow(EN_MAXTEXT, IDC_KFZ_LOW, &CTesterDlg::OnEditMaxText),
    CommandRow(EN_MAXTEXT, IDC_ORTSTASTE_CODE, &CTesterDlg::OnEditMaxText),
    CommandRow(EN_MAXTEXT, IDC_ALARM_PREFIX, &CTesterDlg::OnEditMaxText),
    MessageRow(WM_TRAYNOTIFY, &CTesterDlg::OnTrayNotify),
}};

}  // namespace quorvel::ui
