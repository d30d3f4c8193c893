#include "panel/telegram_builders.h"

#include <algorithm>
#include <string_view>

#include "air/check_value.h"
#include "panel/parse_hex_field.h"

namespace quorvel::panel {

namespace {

constexpr std::uint8_t kBosCode = 0x3;
constexpr std::uint8_t kCountryCode = 0xD;
constexpr std::uint8_t kSpace = 0x20;

// A two-digit field gives two nibbles: bits 4 to 7 first, bits 0 to 3 second.
void StoreFieldNibbles(std::string_view text, std::uint8_t& first, std::uint8_t& second) {
    const std::uint32_t value = ParseHexField(text);
    first = static_cast<std::uint8_t>((value >> 4) & 0xF);
    second = static_cast<std::uint8_t>(value & 0xF);
}

// Slot j of the text telegrams: frame 1 + j / 4, positions 2 (j % 4) and 2 (j % 4) + 1,
// low nibble first.
void StoreSlot(air::TelegramBuffer& cells, int slot, std::uint8_t code) {
    const auto cell = static_cast<std::size_t>(12 * (1 + slot / 4) + 2 * (slot % 4));
    cells[cell] = static_cast<std::uint8_t>(code & 0xF);
    cells[cell + 1] = static_cast<std::uint8_t>(code >> 4);
}

}  // namespace

int BuildStatusTelegram(PanelOwner& owner, std::uint8_t status) {
    owner.RefreshPanelValues();
    const PanelValues& values = owner.m_values;
    air::TelegramFrame frame = air::FrameAt(owner.m_telegrams, 0);

    frame[0] = kBosCode;
    frame[1] = kCountryCode;
    StoreFieldNibbles(values.m_strOrt, frame[2], frame[3]);
    StoreFieldNibbles(values.m_strKfzHigh, frame[4], frame[5]);
    StoreFieldNibbles(values.m_strKfzLow, frame[6], frame[7]);
    frame[8] = status;
    frame[9] = static_cast<std::uint8_t>(
        (values.m_bBK ? air::kFlagBk : 0) | (owner.m_bToVehicle ? air::kFlagToVehicle : 0) |
        (values.m_bTKI1 ? air::kFlagTki1 : 0) | (values.m_bTKI2 ? air::kFlagTki2 : 0));
    air::StoreCheckNibbles(frame);
    return 1;
}

void StoreAddressCodes(PanelOwner& owner) {
    air::TelegramFrame frame = air::FrameAt(owner.m_telegrams, 0);
    frame[0] = static_cast<std::uint8_t>(ParseHexField(owner.m_values.m_strBos) & 0xF);
    frame[1] = static_cast<std::uint8_t>(ParseHexField(owner.m_values.m_strLand) & 0xF);
    air::StoreCheckNibbles(frame);
}

int BuildLocationTelegram(PanelOwner& owner, std::uint8_t status) {
    owner.RefreshPanelValues();
    const PanelValues& values = owner.m_values;
    air::TelegramFrame frame = air::FrameAt(owner.m_telegrams, 1);

    frame[0] = status;
    StoreFieldNibbles(values.m_strOrtstasteCode, frame[1], frame[2]);
    frame[3] = static_cast<std::uint8_t>(ParseHexField(values.m_strLand) & 0xF);
    std::fill(frame.begin() + 4, frame.begin() + 10, std::uint8_t{4});
    air::StoreCheckNibbles(frame);
    return 1;
}

int BuildShortTextTelegrams(PanelOwner& owner) {
    BuildStatusTelegram(owner, air::kStatusShortTextOrFollowUp);
    air::TelegramBuffer& cells = owner.m_telegrams;
    cells[9] = static_cast<std::uint8_t>(cells[9] | air::kShortTextFlags);

    // The panel admits 99 bytes, which fill the 26 frames the buffer holds; anything longer
    // would run past it.
    const std::string_view text =
        std::string_view(owner.m_values.m_strKurztext).substr(0, kKurztextMaxChars);
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length; ++i) {
        StoreSlot(cells, i + 1, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
    }

    const int n = length / 4 + 1;
    for (int slot = length + 1; slot < 4 * n; ++slot) StoreSlot(cells, slot, kSpace);

    // The count slot holds (n AND 0xF) * 2 in cell 12 and n >> 4 in cell 13, as receivers
    // in the field expect it; only the low four bits of cell 12 are sent.
    cells[12] = static_cast<std::uint8_t>(((n & 0xF) * 2) & 0xFF);
    cells[13] = static_cast<std::uint8_t>(n >> 4);

    for (int k = 0; k <= n; ++k) {
        air::TelegramFrame frame = air::FrameAt(cells, k);
        if (k >= 1) {
            frame[8] = air::kStatusShortTextOrFollowUp;
            frame[9] = air::kTextFrameFlags;
        }
        air::StoreCheckNibbles(frame);
    }
    return n;
}

}  // namespace quorvel::panel
