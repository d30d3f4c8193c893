/*
 * Turns a panel action into telegrams and sound: the panel's values are refreshed, the builders
 * prepare the telegrams in the owner, and the returned plan tells RenderTelegrams how many frames
 * to render and whether a location follow-up is among them.
 */
#include "panel_commands.h"

#include "telegram_builders.h"
#include "telegram_renderer.h"

namespace {
constexpr std::uint8_t kLocationStatus = 0xA;
}

TelegramPlan BuildStatusKeyTelegrams(PanelOwner& owner, int status) {
    // Only the low four bits count: 0x1F becomes 0xF.
    const auto key = static_cast<std::uint8_t>(status & 0xF);
    if (!owner.m_values.m_bOrtstaste) {
        BuildStatusTelegram(owner, key);
        return {1, false};
    }
    // The status telegram says "location follows"; the key's value travels in the follow-up.
    BuildStatusTelegram(owner, kLocationStatus);
    BuildLocationTelegram(owner, key);
    return {2, true};
}

TelegramPlan BuildShortTextChain(PanelOwner& owner) {
    return {BuildShortTextTelegrams(owner) + 1, false};
}

void SendStatus(PanelOwner& owner, int status, SoundOutput& output) {
    // Must come before building, which reads m_values to choose between one telegram and two.
    owner.RefreshPanelValues();
    const TelegramPlan plan = BuildStatusKeyTelegrams(owner, status);
    RenderTelegrams(owner, plan.frameCount, plan.locationFollowUp, output);
}

void SendShortText(PanelOwner& owner, SoundOutput& output) {
    owner.RefreshPanelValues();
    const TelegramPlan plan = BuildShortTextChain(owner);
    RenderTelegrams(owner, plan.frameCount, plan.locationFollowUp, output);
}
