#include "telegram/fms_acknowledgement.h"

#include "air/check_value.h"

namespace quorvel::telegram {

FrameNibbles BuildAcknowledgement(std::span<const std::uint8_t, air::kFrameCells> telegram) {
    FrameNibbles reply{};
    for (std::size_t i = 0; i < air::kFrameCells; ++i) {
        reply[i] = static_cast<std::uint8_t>(telegram[i] & 0xF);
    }
    reply[9] = static_cast<std::uint8_t>(reply[9] ^ air::kFlagToVehicle);
    air::StoreCheckNibbles(reply);
    return reply;
}

bool Acknowledges(std::span<const std::uint8_t, air::kFrameCells> reply,
                  std::span<const std::uint8_t, air::kFrameCells> telegram) {
    const FrameNibbles expected = BuildAcknowledgement(telegram);
    for (std::size_t i = 0; i < 10; ++i) {
        if ((reply[i] & 0xF) != expected[i]) return false;
    }
    return true;
}

}  // namespace quorvel::telegram
