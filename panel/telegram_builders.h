#pragma once

#include <cstdint>

#include "panel/panel_owner.h"

namespace quorvel::panel {

// Builds the status telegram in frame 0 of owner.m_telegrams: BOS 3, country D, location
// and vehicle from the panel fields, `status` (0 to 15) in position 8, the flags BK,
// direction, TKI1 and TKI2 in position 9, and the check nibbles. Refreshes the panel values
// first. Writes cells 0 to 11 only; returns 1.
int BuildStatusTelegram(PanelOwner& owner, std::uint8_t status);

// Writes the BOS and country codes of the fields m_strBos and m_strLand (the low four bits of
// each) into positions 0 and 1 of frame 0 and renews its check nibbles. The panel's status
// telegram keeps its fixed 3 and D and never calls this; the command line does, so that any
// vehicle's address can be sent. Writes cells 0, 1, 10 and 11 only.
void StoreAddressCodes(PanelOwner& owner);

// Builds the location follow-up telegram in frame 1: `status` (the key pressed), the
// location key code, the country code, six 4s and the check nibbles. Refreshes the panel
// values first. Writes cells 12 to 23 only; returns 1.
int BuildLocationTelegram(PanelOwner& owner, std::uint8_t status);

// Builds the short-text chain: the header telegram in frame 0 and n text telegrams in
// frames 1 to n carrying the count slot, the text bytes and space fill. A text longer than
// 99 bytes is cut to its first 99 bytes. Writes cells 0 to 12n + 11 only; returns n (1 to 25).
int BuildShortTextTelegrams(PanelOwner& owner);

}  // namespace quorvel::panel
