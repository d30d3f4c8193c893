#include "panel/panel_commands.h"

#include "air/fms_air_format.h"
#include "panel/telegram_builders.h"
#include "panel/telegram_renderer.h"

namespace quorvel::panel {

TelegramPlan BuildStatusKeyTelegrams(PanelOwner& owner, int status) {
    const auto key = static_cast<std::uint8_t>(status & 0xF);
    if (!owner.m_values.m_bOrtstaste) {
        BuildStatusTelegram(owner, key);
        return {1, false};
    }
    // The status telegram says "location follows"; the key's value travels in the follow-up.
    BuildStatusTelegram(owner, air::kStatusShortTextOrFollowUp);
    BuildLocationTelegram(owner, key);
    return {2, true};
}

TelegramPlan BuildShortTextChain(PanelOwner& owner) {
    return {BuildShortTextTelegrams(owner) + 1, false};
}

sound::SoundResult SendTelegrams(PanelOwner& owner, const TelegramPlan& plan,
                                 const sound::SoundOutput& output) {
    sound::SoundResult result;
    RenderTelegrams(owner, plan.frameCount, plan.locationFollowUp, output, result);
    return result;
}

sound::SoundResult SendStatus(PanelOwner& owner, int status, const sound::SoundOutput& output) {
    owner.RefreshPanelValues();
    return SendTelegrams(owner, BuildStatusKeyTelegrams(owner, status), output);
}

sound::SoundResult SendShortText(PanelOwner& owner, const sound::SoundOutput& output) {
    owner.RefreshPanelValues();
    return SendTelegrams(owner, BuildShortTextChain(owner), output);
}

}  // namespace quorvel::panel
