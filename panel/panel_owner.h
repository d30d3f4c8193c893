#pragma once

#include "air/telegram_buffer.h"
#include "panel/panel_values.h"

namespace quorvel::panel {

// What the signal code sees of the operator panel: the bound values, the direction flag,
// the telegram buffer and the panel's two operations. The Windows dialog implements it;
// so do the command-line tool and the tests.
class PanelOwner {
public:
    virtual ~PanelOwner() = default;

    // Copies the controls' contents into m_values; returns 1 on success, 0 when a length
    // check failed. Callers ignore the result and use whatever m_values then hold.
    virtual int RefreshPanelValues() = 0;

    // Shows the busy picture (green lamp lit) when on is non-zero, else the idle picture
    // (red lamp lit), and repaints it at once.
    virtual void SetBusyLamp(int on) = 0;

    PanelValues m_values;
    // 0 = "zur Leitstelle" (vehicle to control centre), 1 = "zum Fahrzeug".
    int m_bToVehicle = 0;
    air::TelegramBuffer m_telegrams{};
};

}  // namespace quorvel::panel
