#include <gtest/gtest.h>

#include "telegram/fms_acknowledgement.h"

namespace quorvel {

namespace {

// The panel's defaults with key 2 in both directions: each telegram acknowledges the other.
constexpr telegram::FrameNibbles kToControlCentre = {3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xD, 0xF, 1};
constexpr telegram::FrameNibbles kToVehicle = {3, 0xD, 5, 2, 7, 1, 6, 1, 2, 0xF, 2, 7};

TEST(FmsAcknowledgement, FlipsTheDirectionAndRenewsTheCheckNibbles) {
    EXPECT_EQ(telegram::BuildAcknowledgement(kToControlCentre), kToVehicle);
    EXPECT_EQ(telegram::BuildAcknowledgement(kToVehicle), kToControlCentre);
    EXPECT_TRUE(telegram::Acknowledges(kToVehicle, kToControlCentre));
    EXPECT_TRUE(telegram::Acknowledges(kToControlCentre, kToVehicle));
    // Only the low four bits of a cell count, as everywhere in a frame.
    telegram::FrameNibbles upperBits = kToControlCentre;
    for (std::uint8_t& cell : upperBits) cell = static_cast<std::uint8_t>(cell | 0xA0);
    EXPECT_EQ(telegram::BuildAcknowledgement(upperBits), kToVehicle);
}

TEST(FmsAcknowledgement, AnyOtherDifferenceIsNoAcknowledgement) {
    EXPECT_FALSE(telegram::Acknowledges(kToControlCentre, kToControlCentre));  // its own echo
    for (std::size_t position = 0; position < 10; ++position) {
        SCOPED_TRACE(position);
        telegram::FrameNibbles other = kToVehicle;
        other[position] = static_cast<std::uint8_t>(other[position] ^ (position == 9 ? 1 : 8));
        EXPECT_FALSE(telegram::Acknowledges(other, kToControlCentre));
    }
}

}  // namespace

}  // namespace quorvel
