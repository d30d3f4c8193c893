/*
 * Checks the alarm's tone generator: two frequencies against their exact opening samples, then the
 * level of each tone index up to and including air::kRepeatTone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "samples/five_tone_alarm.h"

namespace quorvel {

namespace {

TEST(FiveToneAlarm, ToneSamples) {
    std::uint8_t tone[samples::kToneSamples];
    samples::MakeTone(1060, tone);
    EXPECT_EQ(
        std::vector<std::uint8_t>(tone, tone + 12),
        (std::vector<std::uint8_t>{128, 143, 157, 171, 184, 196, 206, 215, 221, 225, 227, 227}));
    samples::MakeTone(2600, tone);
    EXPECT_EQ(
        std::vector<std::uint8_t>(tone, tone + 12),
        (std::vector<std::uint8_t>{128, 164, 195, 217, 227, 224, 207, 180, 145, 108, 74, 47}));
    for (std::int32_t index = 0; index <= air::kRepeatTone; ++index) {
        samples::MakeTone(samples::ToneFrequency(index), tone);
        // The limits lie 100 below and 99 above the starting level 128, well clear of clipping at
        // 0 and 255.
        EXPECT_TRUE(std::all_of(tone, tone + samples::kToneSamples,
                                [](std::uint8_t s) { return s >= 28 && s <= 227; }));
    }
}

}  // namespace

}  // namespace quorvel
