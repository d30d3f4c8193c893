#include "fuzz/frame_properties.h"

#include "air/check_value.h"

namespace quorvel {

namespace {

// x^7 + x^6 + x^2 + 1 with its x^7 term.
constexpr std::uint32_t kGenerator = 0xC5;
constexpr int kGeneratorDegree = 7;
constexpr int kCheckedSlots = 47;

int SlotBit(std::span<const std::uint8_t, 12> frame, int slot) {
    return (frame[static_cast<std::size_t>(slot / 4)] >> (slot % 4)) & 1;
}

}  // namespace

bool FrameCheckHolds(std::span<const std::uint8_t, 12> frame) {
    const std::uint8_t k = air::ComputeCheckValue(frame);
    if (frame[10] != (k >> 4) || frame[11] != (k & 0xF) || frame[11] > 7) return false;

    // Long division: shift the slots in, first slot first, and subtract the generator
    // whenever the remainder reaches degree 7.
    std::uint32_t remainder = 0;
    for (int slot = 0; slot < kCheckedSlots; ++slot) {
        remainder = (remainder << 1) | static_cast<std::uint32_t>(SlotBit(frame, slot));
        if (remainder >> kGeneratorDegree) remainder ^= kGenerator;
    }
    return remainder == 0;
}

std::uint8_t FirstFieldNibble(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 4) & 0xF);
}

std::uint8_t SecondFieldNibble(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xF);
}

}  // namespace quorvel
