#include "panel_commands.h"

#include "telegram_builders.h"
#include "telegram_renderer.h"

namespace {
constexpr std::uint8_t kLocationStatus = 0xA;
}

void SendStatus(PanelOwner& owner, int status, SoundOutput& output) {
    owner.RefreshPanelValues();
    const auto key = static_cast<std::uint8_t>(status & 0xF);
    if (!owner.m_values.m_bOrtstaste) {
        BuildStatusTelegram(owner, key);
        RenderTelegrams(owner, 1, false, output);
    } else {
        // The status telegram says "location follows"; the key's value travels in the
        // follow-up.
        BuildStatusTelegram(owner, kLocationStatus);
        BuildLocationTelegram(owner, key);
        RenderTelegrams(owner, 2, true, output);
    }
}

void SendShortText(PanelOwner& owner, SoundOutput& output) {
    owner.RefreshPanelValues();
    const int n = BuildShortTextTelegrams(owner);
    RenderTelegrams(owner, n + 1, false, output);
}
