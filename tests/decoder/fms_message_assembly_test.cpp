#include "receive/fms/fms_message_assembly.h"

#include <gtest/gtest.h>

#include "air/check_value.h"
#include "tests/support/test_signals.h"

namespace quorvel {

namespace {

messages::HeardFrame TextFrame(std::uint8_t first, std::uint8_t second, const char* three) {
    std::array<std::uint8_t, 10> cells{first, second};
    for (int i = 0; i < 3; ++i) {
        cells[static_cast<std::size_t>(2 + 2 * i)] = static_cast<std::uint8_t>(three[i] & 0xF);
        cells[static_cast<std::size_t>(3 + 2 * i)] =
            static_cast<std::uint8_t>((three[i] >> 4) & 0xF);
    }
    cells[8] = 0xA;
    cells[9] = 0xE;
    return HeardCleanly(cells);
}

receive::fms::HeardTransmission Chain(std::uint8_t sentCount, std::uint8_t countHigh,
                                      std::size_t textFrames) {
    receive::fms::HeardTransmission transmission;
    transmission.frames.push_back(HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF}));
    transmission.frames.push_back(TextFrame(sentCount, countHigh, "abc"));
    while (transmission.frames.size() < textFrames + 1)
        transmission.frames.push_back(TextFrame(0x4, 0x4, "def"));
    return transmission;
}

// The count slot sends (2n) mod 16 and n >> 4, so n = 1 and n = 9 send the same slot; the
// number of text telegrams heard tells them apart.
TEST(ShortTextCount, SlotAndFramesHeardTogether) {
    struct Case {
        std::uint8_t sent, high;
        std::size_t heard;
        bool matches;
    };
    for (const Case& c :
         {Case{2, 0, 1, true}, Case{2, 0, 9, true}, Case{2, 0, 2, false}, Case{0, 0, 8, true},
          Case{0, 1, 16, true}, Case{2, 1, 25, true}, Case{2, 1, 17, true}, Case{0xE, 1, 23, true},
          Case{0xE, 1, 22, false}, Case{3, 0, 1, false}}) {
        SCOPED_TRACE(c.heard);
        const std::vector<messages::FmsMessage> messages =
            receive::fms::AssembleFmsMessages(Chain(c.sent, c.high, c.heard));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].textFrames.size(), c.heard);
        EXPECT_EQ(messages[0].countMatches, c.matches);
    }
}

// Up to three trailing spaces are fill; a text of 4n - 4 bytes keeps the rest.
TEST(ShortTextFill, AtMostThreeTrailingSpacesAreFill) {
    receive::fms::HeardTransmission transmission;
    transmission.frames.push_back(HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xF}));
    transmission.frames.push_back(TextFrame(4, 0, "ab "));
    transmission.frames.push_back(TextFrame(0x0, 0x2, "   "));
    const std::vector<messages::FmsMessage> messages =
        receive::fms::AssembleFmsMessages(transmission);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "ab  ");
    EXPECT_TRUE(messages[0].Valid());
}

// A text telegram counts only with 0xA and 0xE in positions 8 and 9, check value or not.
TEST(ShortTextFrames, WrongFixedPositionsMakeTheFrameInvalid) {
    receive::fms::HeardTransmission transmission = Chain(4, 0, 1);
    transmission.frames.push_back(HeardCleanly({1, 2, 3, 4, 5, 6, 7, 8, 0xA, 0xF}));
    const std::vector<messages::FmsMessage> messages =
        receive::fms::AssembleFmsMessages(transmission);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].textFrames[1].checkValid);
    EXPECT_FALSE(messages[0].Valid());
}

// The count slot of a 3-byte text fits 1 and 9 text telegrams; a five-tone call right behind
// the text reads as frames that fail their checks, and the text stays the one it holds.
TEST(ShortTextCount, FailedFramesBeyondTheSmallerCountAreNotTheText) {
    for (const std::size_t extra : {1u, 4u, 8u}) {
        SCOPED_TRACE(extra);
        receive::fms::HeardTransmission transmission = Chain(2, 0, 1);
        for (std::size_t i = 0; i < extra; ++i) {
            messages::HeardFrame noise = TextFrame(0x4, 0x4, "def");
            noise.nibbles[10] ^= 1;
            noise.checkHolds = noise.checkValid = false;
            transmission.frames.push_back(noise);
        }
        const std::vector<messages::FmsMessage> messages =
            receive::fms::AssembleFmsMessages(transmission);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].textFrames.size(), 1u);
        EXPECT_EQ(messages[0].text, "abc");
        EXPECT_TRUE(messages[0].Valid());
    }
    // One of them valid: they may be the telegrams of a text 8 longer, and stay.
    receive::fms::HeardTransmission longer = Chain(2, 0, 9);
    longer.frames[3].checkValid = longer.frames[3].checkHolds = false;
    EXPECT_EQ(receive::fms::AssembleFmsMessages(longer)[0].textFrames.size(), 9u);
}

TEST(FollowUp, CellsGiveKeyAndCode) {
    receive::fms::HeardTransmission transmission;
    transmission.frames.push_back(HeardCleanly({3, 0xD, 5, 2, 7, 1, 6, 1, 0xA, 0xD}));
    transmission.followUpCut = true;
    transmission.followUpCells = {7, 0xC, 3};
    transmission.followUpClear = true;
    const std::vector<messages::FmsMessage> messages =
        receive::fms::AssembleFmsMessages(transmission);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, messages::FmsMessageKind::kStatusWithFollowUp);
    EXPECT_EQ(messages[0].followUpKey, 7);
    EXPECT_EQ(messages[0].followUpCode, 0xC3);
    EXPECT_TRUE(messages[0].Valid());
}

}  // namespace

}  // namespace quorvel
