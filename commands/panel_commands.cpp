#include "panel_commands.h"

#include "fms_air_format.h"
#include "telegram_builders.h"
#include "telegram_renderer.h"

SoundResult SendStatus(PanelOwner& owner, int status, const SoundOutput& output) {
    owner.RefreshPanelValues();
    const auto key = static_cast<std::uint8_t>(status & 0xF);
    SoundResult result;
    if (!owner.m_values.m_bOrtstaste) {
        BuildStatusTelegram(owner, key);
        RenderTelegrams(owner, 1, false, output, result);
    } else {
        // The status telegram says "location follows"; the key's value travels in the
        // follow-up.
        BuildStatusTelegram(owner, kStatusShortTextOrFollowUp);
        BuildLocationTelegram(owner, key);
        RenderTelegrams(owner, 2, true, output, result);
    }
    return result;
}

SoundResult SendShortText(PanelOwner& owner, const SoundOutput& output) {
    owner.RefreshPanelValues();
    const int n = BuildShortTextTelegrams(owner);
    SoundResult result;
    RenderTelegrams(owner, n + 1, false, output, result);
    return result;
}
