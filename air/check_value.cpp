#include "air/check_value.h"

namespace quorvel::air {

namespace {

// The FMS check polynomial x^7 + x^6 + x^2 + 1 without its x^7 term.
constexpr std::uint8_t kCheckPolynomial = 0x45;
constexpr int kMessageCells = 10;
constexpr int kCheckBits = 7;

// One step of the shift register: reduce when bit 7 is set, then shift left.
std::uint8_t ShiftRegister(std::uint8_t r) {
    if (r & 0x80) r ^= kCheckPolynomial;
    return static_cast<std::uint8_t>(r << 1);
}

std::uint8_t ReverseNibble(unsigned nibble) {
    return static_cast<std::uint8_t>(((nibble & 1u) << 3) | ((nibble & 2u) << 1) |
                                     ((nibble & 4u) >> 1) | ((nibble & 8u) >> 3));
}

}  // namespace

std::uint8_t ComputeCheckValue(std::span<const std::uint8_t> frame) {
    std::uint8_t r = 0;
    // The message bits in air order: position 0 first, each position bit 0 first.
    for (int position = 0; position < kMessageCells; ++position) {
        for (int bit = 0; bit < 4; ++bit) {
            r = static_cast<std::uint8_t>(
                r | ((frame[static_cast<std::size_t>(position)] >> bit) & 1u));
            r = ShiftRegister(r);
        }
    }
    // Seven zero bits shift the remainder of M(x) * x^7 into bits 7 to 1.
    for (int i = 0; i < kCheckBits; ++i) r = ShiftRegister(r);

    // r goes on the air most significant bit first, but every position is sent least
    // significant bit first, so each nibble is stored reversed.
    return static_cast<std::uint8_t>((ReverseNibble(r >> 4u) << 4) | ReverseNibble(r & 0xFu));
}

void StoreCheckNibbles(std::span<std::uint8_t, 12> frame) {
    const std::uint8_t k = ComputeCheckValue(frame);
    frame[10] = static_cast<std::uint8_t>(k >> 4);
    frame[11] = static_cast<std::uint8_t>(k & 0xF);
}

}  // namespace quorvel::air
