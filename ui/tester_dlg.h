#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "panel/panel_owner.h"
#include "sound/sound_output.h"
#include "ui/bitmap_resource.h"
#include "ui/dialog_base.h"
#include "ui/message_routing.h"

namespace quorvel::ui {

// Shell callback message for events on the tray icon.
inline constexpr UINT WM_TRAYNOTIFY = WM_USER + 1;
inline constexpr UINT kTrayIconId = 1;
// The caption of the box that names why a sound could not be played.
inline constexpr const wchar_t* kPlaybackFailedCaption = L"Wiedergabe fehlgeschlagen";

// The operator panel: the one main window. It owns the values bound to its fields, the
// direction flag and the telegram buffer (PanelOwner), the lamp pictures and the icon; its
// keys run the signal commands, which call back RefreshPanelValues and SetBusyLamp.
class CTesterDlg final : public CDialogBase, public panel::PanelOwner {
public:
    explicit CTesterDlg(HWND parent = nullptr);

    // UpdateData(TRUE): copies all thirteen values from the controls.
    int RefreshPanelValues() override;
    // Shows the busy or the idle lamp picture and repaints it before returning.
    void SetBusyLamp(int on) override;

    static constexpr std::size_t kRouteCount = 34;
    static const std::array<RouteRow<CTesterDlg>, kRouteCount> kRoutes;

    // Where the keys' signals go: "TEMP.WAV" in the current directory, played on the
    // default audio output.
    sound::SoundOutput m_soundOutput;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Window-level behaviour: system menu, tray, painting while iconic.
    std::optional<LRESULT> OnSysCommand(WPARAM nID, LPARAM lParam);
    std::optional<LRESULT> OnPaint(WPARAM, LPARAM);
    std::optional<LRESULT> OnQueryDragIcon(WPARAM, LPARAM);
    std::optional<LRESULT> OnTrayNotify(WPARAM wParam, LPARAM lParam);

    // Field rules.
    void OnEditMaxText();
    void OnAlarmFieldKillFocus();

    // The keys.
    template <int Status>
    void OnStatusKey() {
        SendStatus(Status);
    }
    void SendStatus(int status);
    void OnDirection();
    void SendShortText();
    void OnAlarmShort();
    void OnAlarmStandard();
    void OnSiren();
    // A sound that could not be played is never silent: after the lamp is back at idle, a
    // box names the device's reason. The file written stays as it is.
    void ReportPlayback(const sound::SoundResult& result);

    CBitmapResource m_bmpLampIdle;
    CBitmapResource m_bmpLampBusy;
    HICON m_hIcon;
    // Whether the panel's tray icon is in the notification area.
    bool m_bTrayIconShown = false;
};

}  // namespace quorvel::ui
