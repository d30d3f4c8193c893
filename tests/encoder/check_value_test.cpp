#include <gtest/gtest.h>

#include <array>
#include <random>

#include "air/check_value.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using Message = std::array<std::uint8_t, 12>;

struct BareMessageCase {
    const char* name;
    Message frame;
    int position10;
    int position11;
};

class BareMessageTest : public testing::TestWithParam<BareMessageCase> {};

TEST_P(BareMessageTest, GivesTheKnownCheckNibbles) {
    const std::uint8_t k = air::ComputeCheckValue(GetParam().frame);
    EXPECT_EQ(k >> 4, GetParam().position10);
    EXPECT_EQ(k & 0xF, GetParam().position11);
}

INSTANTIATE_TEST_SUITE_P(
    CheckValue, BareMessageTest,
    testing::Values(BareMessageCase{"AllZero", {}, 0x0, 0x0},
                    BareMessageCase{"FirstBitSent", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x6, 0x2},
                    BareMessageCase{"LastMessageBit", {0, 0, 0, 0, 0, 0, 0, 0, 0, 8}, 0x1, 0x5},
                    BareMessageCase{
                        "AllOnes", {0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF}, 0xD, 0x1},
                    // Defaults, key 2: register ends at 0xF8, packed byte 0xF1.
                    BareMessageCase{"DefaultsKey2", {3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD}, 0xF, 0x1}),
    CaseName());

// Check nibbles of the status telegram with the panel defaults, direction to the control
// centre, for the status keys 0 to F.
TEST(CheckValue, StatusTelegramsWithDefaults) {
    constexpr int kPosition10[16] = {6, 3, 0xF, 0xA, 7, 2, 0xE, 0xB, 4, 1, 0xD, 8, 5, 0, 0xC, 9};
    constexpr int kPosition11[16] = {5, 2, 1, 6, 6, 1, 2, 5, 3, 4, 7, 0, 0, 7, 4, 3};
    for (std::uint8_t status = 0; status < 16; ++status) {
        const Message frame{3, 0xD, 5, 2, 7, 1, 6, 1, status, 0xD};
        const std::uint8_t k = air::ComputeCheckValue(frame);
        EXPECT_EQ(k >> 4, kPosition10[status]) << "status " << int{status};
        EXPECT_EQ(k & 0xF, kPosition11[status]) << "status " << int{status};
    }
}

// Independent model: the first 47 bits of a correct frame on the air, first bit of highest
// degree, are divisible by x^7 + x^6 + x^2 + 1.
bool AirBitsDivisible(const Message& frame) {
    std::uint64_t bits = 0;
    for (int slot = 0; slot < 47; ++slot) {
        bits = (bits << 1) | ((frame[static_cast<std::size_t>(slot / 4)] >> (slot % 4)) & 1u);
    }
    constexpr std::uint64_t kGenerator = 0xC5;  // x^7 + x^6 + x^2 + 1
    for (int degree = 46; degree >= 7; --degree) {
        if (bits >> degree & 1u) bits ^= kGenerator << (degree - 7);
    }
    return bits == 0;
}

TEST(CheckValue, RandomFramesAreDivisibleUpperBitsIgnoredPosition11AtMost7) {
    std::mt19937 random(2026);
    for (int i = 0; i < 5000; ++i) {
        Message frame{};
        Message upper{};
        for (std::size_t p = 0; p < 10; ++p) {
            frame[p] = static_cast<std::uint8_t>(random() & 0xF);
            upper[p] = static_cast<std::uint8_t>(frame[p] | (random() & 0xF0));
        }
        air::StoreCheckNibbles(frame);
        ASSERT_LE(frame[11], 7);
        ASSERT_TRUE(AirBitsDivisible(frame));
        ASSERT_EQ(air::ComputeCheckValue(upper), air::ComputeCheckValue(frame));
    }
}

}  // namespace

}  // namespace quorvel
