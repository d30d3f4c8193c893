#include "telegram/fms_acknowledgement.h"

#include "air/check_value.h"

FrameNibbles BuildAcknowledgement(std::span<const std::uint8_t, kFrameCells> telegram) {
    FrameNibbles reply{};
    for (std::size_t i = 0; i < kFrameCells; ++i) {
        reply[i] = static_cast<std::uint8_t>(telegram[i] & 0xF);
    }
    reply[9] = static_cast<std::uint8_t>(reply[9] ^ kFlagToVehicle);
    StoreCheckNibbles(reply);
    return reply;
}

bool Acknowledges(std::span<const std::uint8_t, kFrameCells> reply,
                  std::span<const std::uint8_t, kFrameCells> telegram) {
    const FrameNibbles expected = BuildAcknowledgement(telegram);
    for (std::size_t i = 0; i < 10; ++i) {
        if ((reply[i] & 0xF) != expected[i]) return false;
    }
    return true;
}
