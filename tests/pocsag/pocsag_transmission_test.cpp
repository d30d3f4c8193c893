#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_codeword.h"
#include "telegram/pocsag_transmission.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using Type = messages::PocsagMessageType;

// The transmission as letters, one per codeword: S sync, I idle, A address, M message.
std::string Layout(const std::vector<std::uint32_t>& codewords) {
    std::string layout;
    for (const std::uint32_t codeword : codewords) {
        if (codeword == air::kPocsagSyncCodeword) {
            layout += 'S';
        } else if (codeword == air::kPocsagIdleCodeword) {
            layout += 'I';
        } else {
            layout += telegram::IsPocsagMessageCodeword(codeword) ? 'M' : 'A';
        }
    }
    return layout;
}

struct LayoutCase {
    std::string name;
    std::vector<messages::PocsagCall> calls;
    std::string layout;
};

class TransmissionLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(TransmissionLayouts, PlaceEachAddressInItsFrame) {
    const LayoutCase& test = GetParam();
    const Result<std::vector<std::uint32_t>> transmission =
        telegram::BuildPocsagTransmission(test.calls);
    ASSERT_TRUE(transmission) << transmission.error();
    const std::vector<std::uint32_t>& codewords = *transmission;
    EXPECT_EQ(Layout(codewords), test.layout);
    // The addresses appear in the order of the calls, each with its RIC's high bits and its
    // function, in the frame of its low bits.
    std::size_t next = 0;
    for (std::size_t i = 0; i < codewords.size(); ++i) {
        if (Layout({codewords[i]}) != "A") continue;
        ASSERT_LT(next, test.calls.size());
        const messages::PocsagCall& call = test.calls[next++];
        EXPECT_EQ(codewords[i], telegram::MakePocsagAddressCodeword(call.ric, call.function));
        EXPECT_EQ((i % 17 - 1) / 2, call.ric % 8) << test.name << " codeword " << i;
    }
    EXPECT_EQ(next, test.calls.size());
}

// A message runs on past a sync word: RIC 6 starts at position 13, so 3 of its 15 message
// codewords fit and 12 follow in the next batch. When the message exactly fills its batch, a whole
// batch of idles follows. An address may take the second place of its frame, as RIC 9 does at
// position 4 after "ABC". Calls keep their order, so RIC 3 after RIC 5 waits for the next batch.
INSTANTIATE_TEST_SUITE_P(
    Table, TransmissionLayouts,
    testing::Values(
        LayoutCase{"EmptyTextInFrame0", {{0, 0, Type::kAlphanumeric, ""}}, "SAMIIIIIIIIIIIIII"},
        LayoutCase{"ToneOnlyInFrame7", {{2097151, 3, Type::kToneOnly, ""}}, "SIIIIIIIIIIIIIIAI"},
        LayoutCase{"NumericInFrame3", {{1234563, 1, Type::kNumeric, "112"}}, "SIIIIIIAMIIIIIIII"},
        // 40 characters and the closing one are 287 bits, 15 message codewords.
        LayoutCase{"MessageAcrossBatches",
                   {{6, 2, Type::kAlphanumeric, std::string(40, 'x')}},
                   "SIIIIIIIIIIIIAMMMSMMMMMMMMMMMMIIII"},
        LayoutCase{"MessageFillsItsBatch",
                   {{6, 2, Type::kNumeric, "0123456789 U-()"}},
                   "SIIIIIIIIIIIIAMMMSIIIIIIIIIIIIIIII"},
        LayoutCase{"SecondWordInNextBatch",
                   {{7, 0, Type::kAlphanumeric, "ABC"}},
                   "SIIIIIIIIIIIIIIAMSMIIIIIIIIIIIIIII"},
        LayoutCase{"TwoCallsInOneFrame",
                   {{8, 0, Type::kToneOnly, ""}, {16, 1, Type::kToneOnly, ""}},
                   "SAAIIIIIIIIIIIIII"},
        LayoutCase{"NextAddressRightAfterMessage",
                   {{0, 0, Type::kAlphanumeric, "ABC"}, {9, 2, Type::kNumeric, "1"}},
                   "SAMMAMIIIIIIIIIII"},
        LayoutCase{"PassedFrameWaitsForNextBatch",
                   {{5, 0, Type::kToneOnly, ""}, {3, 3, Type::kToneOnly, ""}},
                   "SIIIIIIIIIIAIIIIISIIIIIIAIIIIIIIII"},
        LayoutCase{"ThreeCallsMixed",
                   {{1, 0, Type::kNumeric, "12345"},
                    {1002, 1, Type::kAlphanumeric, "Probe"},
                    {1004, 3, Type::kToneOnly, ""}},
                   "SIIAMAMMMAIIIIIII"}),
    CaseName{});

TEST(PocsagTransmission, RefusesCallsThatCannotBeSent) {
    struct Refused {
        std::vector<messages::PocsagCall> calls;
        std::string error;
    };
    for (const Refused& refused : {
             Refused{{{2097152, 0, Type::kToneOnly, ""}}, "a RIC runs from 0 to 2097151"},
             Refused{{{1, 4, Type::kToneOnly, ""}}, "the sub-address is one of A, B, C and D"},
             Refused{{{1, -1, Type::kToneOnly, ""}}, "the sub-address is one of A, B, C and D"},
             Refused{{{1, 0, Type::kToneOnly, "x"}}, "a tone-only call carries no text"},
             Refused{
                 {{1, 0, Type::kToneOnly, ""}, {2, 0, Type::kNumeric, "x"}},
                 "call 2: a numeric message holds only 0 to 9, space, U, -, ) and (, not \"x\""},
         }) {
        const Result<std::vector<std::uint32_t>> transmission =
            telegram::BuildPocsagTransmission(refused.calls);
        ASSERT_FALSE(transmission);
        EXPECT_EQ(transmission.error(), refused.error);
    }
}

}  // namespace

}  // namespace quorvel
