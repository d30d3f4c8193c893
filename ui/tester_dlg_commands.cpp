#include "panel/alarm_commands.h"
#include "panel/panel_commands.h"
#include "res/resource.h"
#include "ui/soak_leak.h"
#include "ui/status_keys.h"
#include "ui/tester_dlg.h"
#include "ui/window_text.h"

// The commands only sequence the signal code; the lamp is switched by the renderer and the
// alarm around their work, on every path. Of their results the panel reports a failed
// playback, once the lamp is idle again: a signal that did not go out must not look as if it
// had. A file that could not be written stays silent, as the panel always was.

#include <windows.h>

#include <string>

namespace quorvel::ui {

void CTesterDlg::SendStatus(int status) {
    ReportPlayback(::quorvel::panel::SendStatus(*this, status, m_soundOutput));
}

void CTesterDlg::SendShortText() {
    ReportPlayback(::quorvel::panel::SendShortText(*this, m_soundOutput));
}

void CTesterDlg::OnAlarmShort() {
    ReportPlayback(::quorvel::panel::OnAlarmShort(*this, m_soundOutput));
}

void CTesterDlg::OnAlarmStandard() {
    ReportPlayback(::quorvel::panel::OnAlarmStandard(*this, m_soundOutput));
}

void CTesterDlg::ReportPlayback(const sound::SoundResult& result) {
    soak_leak::PlaybackEnded(result.playback.Played());
    if (result.playback.Played()) return;
    const std::string& reason = result.playback.reason;
    std::wstring text(reason.size() + 1, L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, reason.c_str(), -1, text.data(),
                                           static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    MessageBoxW(m_hWnd, text.c_str(), kPlaybackFailedCaption, MB_OK | MB_ICONWARNING);
}

void CTesterDlg::OnSiren() {}

void CTesterDlg::OnDirection() {
    m_bToVehicle = m_bToVehicle ? 0 : 1;
    SetWindowTextCp1252(GetDlgItem(IDC_RICHTUNG),
                        m_bToVehicle ? kDirectionToVehicle : kDirectionToControlCentre);
    for (const StatusKey& key : kStatusKeys) {
        SetWindowTextCp1252(GetDlgItem(key.controlId),
                            m_bToVehicle ? key.labelToVehicle : key.labelToControlCentre);
    }
}

void CTesterDlg::SetBusyLamp(int on) {
    HWND lamp = GetDlgItem(IDC_LAMP);
    HBITMAP picture = on ? m_bmpLampBusy.Handle() : m_bmpLampIdle.Handle();
    SendMessageW(lamp, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    // The caller keeps the thread busy until its sound has ended, so paint now, and hand
    // the picture to the display: Wine puts a window's painting on screen only when its
    // thread next looks at its queue, which this does without taking any message.
    UpdateWindow(lamp);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

}  // namespace quorvel::ui
