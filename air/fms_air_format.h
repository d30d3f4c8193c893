#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "air/tolerance_band.h"

namespace quorvel::air {

// The FMS signal on the air, as both the modulator and the receiver know it: frames of twelve
// nibbles sent bit 0 first as continuous-phase FSK at 1200 bit/s behind a fixed preamble.

inline constexpr double kFmsBitsPerSecond = 1200.0;
inline constexpr double kFmsMarkHertz = 1200.0;   // a 1 bit
inline constexpr double kFmsSpaceHertz = 1800.0;  // a 0 bit

inline constexpr std::size_t kFmsFrameNibbles = 12;
inline constexpr std::size_t kFmsBitsPerFrame = 4 * kFmsFrameNibbles;

// The preamble ahead of every transmission: twelve 1 bits of bit sync, then the frame sync
// 0 0 0 1 1 0 1 0, in sending order.
inline constexpr std::size_t kFmsBitSyncOnes = 12;
inline constexpr std::array<int, 20> kFmsPreambleBits = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                         1, 1, 0, 0, 0, 1, 1, 0, 1, 0};

// The same bits as the nibbles the modulator sends, bit 0 of each nibble first:
// 15, 15, 15, 8, 5.
inline constexpr std::array<std::uint8_t, kFmsPreambleBits.size() / 4> kFmsPreambleNibbles = [] {
    std::array<std::uint8_t, kFmsPreambleBits.size() / 4> nibbles{};
    for (std::size_t k = 0; k < kFmsPreambleBits.size(); ++k) {
        nibbles[k / 4] =
            static_cast<std::uint8_t>(nibbles[k / 4] | (kFmsPreambleBits[k] << (k % 4)));
    }
    return nibbles;
}();

// Flags of position 9.
inline constexpr std::uint8_t kFlagBk = 1;
inline constexpr std::uint8_t kFlagToVehicle = 2;
inline constexpr std::uint8_t kFlagTki1 = 4;
inline constexpr std::uint8_t kFlagTki2 = 8;

// Status 0xA announces a location follow-up or, with direction, TKI1 and TKI2 set, a short
// text; every text telegram carries 0xA and 0xE in positions 8 and 9.
inline constexpr std::uint8_t kStatusShortTextOrFollowUp = 0xA;
inline constexpr std::uint8_t kShortTextFlags = kFlagToVehicle | kFlagTki1 | kFlagTki2;
inline constexpr std::uint8_t kTextFrameFlags = kShortTextFlags;

// Of a location follow-up only cells 0 to 2 are audible; the rest of the frame, its check
// value with it, is sent as silence.
inline constexpr std::size_t kAudibleFollowUpCells = 3;

// The bit rate within 0.5 %, each tone within 1 % and the two tones' levels within 3 dB of
// each other: a sender's crystal is far better than the bit rate's limit, which leaves room for
// the recorder's clock; a radio's audio path tilts the tones against each other by its
// pre-emphasis, which the twist limit allows for.
inline constexpr ToleranceBand kFmsBitRateBand{kFmsBitsPerSecond, 0.005 * kFmsBitsPerSecond};
inline constexpr ToleranceBand kFmsMarkBand{kFmsMarkHertz, 0.01 * kFmsMarkHertz};
inline constexpr ToleranceBand kFmsSpaceBand{kFmsSpaceHertz, 0.01 * kFmsSpaceHertz};
inline constexpr ToleranceBand kFmsTwistBand{0.0, 3.0};

}  // namespace quorvel::air
