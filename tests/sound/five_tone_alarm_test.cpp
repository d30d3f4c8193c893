#include <gtest/gtest.h>

#include <algorithm>

#include "samples/five_tone_alarm.h"

namespace {

TEST(FiveToneAlarm, ToneSamples) {
    std::uint8_t tone[kToneSamples];
    MakeTone(1060, tone);
    EXPECT_EQ(
        std::vector<std::uint8_t>(tone, tone + 12),
        (std::vector<std::uint8_t>{128, 143, 157, 171, 184, 196, 206, 215, 221, 225, 227, 227}));
    MakeTone(2600, tone);
    EXPECT_EQ(
        std::vector<std::uint8_t>(tone, tone + 12),
        (std::vector<std::uint8_t>{128, 164, 195, 217, 227, 224, 207, 180, 145, 108, 74, 47}));
    for (std::int32_t index = 0; index <= kRepeatTone; ++index) {
        MakeTone(ToneFrequency(index), tone);
        EXPECT_TRUE(std::all_of(tone, tone + kToneSamples,
                                [](std::uint8_t s) { return s >= 28 && s <= 227; }));
    }
}

}  // namespace
