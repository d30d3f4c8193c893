/*
 * Checks how 32-bit POCSAG codewords are built, taken apart and repaired. Table rows go through
 * the address or message builder, and the result is compared with constants as a whole and in its
 * parts. The sync and idle codewords and the function bits have tests of their own. The correction
 * tests flip one to four bits of valid codewords and hand them to CorrectPocsagCodeword, whose
 * answer is either empty or a codeword with the number of bits it corrected. The tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_codeword.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

// Codewords worked out by long division by x^10 + x^9 + x^8 + x^6 + x^5 + x^3 + 1 outside
// this code; the address codewords are also the ones the outside decoder reads back.
struct KnownCodeword {
    std::string name;
    bool address;
    std::uint32_t ric;          // address codewords
    int function;               // address codewords
    std::uint32_t information;  // message codewords
    std::uint32_t codeword;
    // These last two columns repeat parts of codeword, so a failing row shows which part is off:
    // 0x0000283F ends in 0x3F, which is check bits 0x01F shifted left by one, plus parity 1.
    std::uint32_t checkBits;
    std::uint32_t parity;
};

class KnownCodewords : public testing::TestWithParam<KnownCodeword> {};

TEST_P(KnownCodewords, CarryTheirCheckBitsAndParity) {
    const KnownCodeword& known = GetParam();
    // The columns meant for the other builder are 0 in the table and are not read.
    const std::uint32_t built = known.address
                                    ? telegram::MakePocsagAddressCodeword(known.ric, known.function)
                                    : telegram::MakePocsagMessageCodeword(known.information);
    EXPECT_EQ(built, known.codeword) << std::hex << built;
    EXPECT_EQ((built >> 1) & 0x3FF, known.checkBits);
    EXPECT_EQ(built & 1u, known.parity);
    // Shifting by 11 drops the ten check bits and the parity bit but keeps bit 31, so the check
    // bits cover the address/message flag as well as the 20 information bits.
    EXPECT_EQ(telegram::PocsagCheckBits(built >> 11), known.checkBits);
    EXPECT_EQ(telegram::PocsagSyndrome(built), 0u);
    EXPECT_EQ(telegram::IsPocsagMessageCodeword(built), !known.address);
}

// Worked row, RIC 8 with function 1: 8 >> 3 is 1, the two function bits below it make 5, and 5 <<
// 11 is 0x2800; check bits and parity add 0x3F. RIC 2097151 is 2^21 - 1, the highest that 21 bits
// hold.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownCodewords,
    testing::Values(KnownCodeword{"Ric0A", true, 0, 0, 0, 0x00000000, 0x000, 0},
                    KnownCodeword{"Ric2097151D", true, 2097151, 3, 0, 0x7FFFF896, 0x04B, 0},
                    KnownCodeword{"Ric1234567C", true, 1234567, 2, 0, 0x4B5A14F6, 0x27B, 0},
                    KnownCodeword{"Ric8B", true, 8, 1, 0, 0x0000283F, 0x01F, 1},
                    KnownCodeword{"Ric1000A", true, 1000, 0, 0, 0x000FA66A, 0x335, 0},
                    // The frame bits are not sent: RIC 1007 shares its codeword with 1000.
                    KnownCodeword{"Ric1007A", true, 1007, 0, 0, 0x000FA66A, 0x335, 0},
                    KnownCodeword{"MessageZeros", false, 0, 0, 0x00000, 0x80000769, 0x3B4, 1},
                    KnownCodeword{"MessageOnes", false, 0, 0, 0xFFFFF, 0xFFFFFFFF, 0x3FF, 1},
                    KnownCodeword{"Message12345", false, 0, 0, 0x12345, 0x891A2BFA, 0x1FD, 0},
                    KnownCodeword{"MessageFirstBit", false, 0, 0, 0x80000, 0xC00004DC, 0x26E, 0}),
    CaseName{});

TEST(PocsagCodeword, SyncAndIdleAreCodewordsOfTheCode) {
    struct Word {
        std::uint32_t value;
        std::uint32_t information;
    };
    // The expected information comes from literals, not from the constants under test. It is 21
    // bits wide because it includes the flag bit: 0x7CD215D8 >> 11 is 0xF9A42.
    for (const Word& word : {Word{air::kPocsagSyncCodeword, 0x7CD215D8u >> 11},
                             Word{air::kPocsagIdleCodeword, 0x7A89C197u >> 11}}) {
        EXPECT_EQ(telegram::PocsagSyndrome(word.value), 0u) << std::hex << word.value;
        // Parity is even over all 32 bits; counting the ones tests this without the telegram
        // functions.
        EXPECT_EQ(std::popcount(word.value) % 2, 0) << std::hex << word.value;
        EXPECT_EQ(telegram::MakePocsagCodeword(word.information), word.value)
            << std::hex << word.value;
    }
    EXPECT_EQ(air::kPocsagSyncCodeword, 0x7CD215D8u);
    EXPECT_EQ(air::kPocsagIdleCodeword, 0x7A89C197u);
    // x^10 + x^9 + x^8 + x^6 + x^5 + x^3 + 1
    EXPECT_EQ(air::kPocsagBchGenerator,
              (1u << 10) | (1u << 9) | (1u << 8) | (1u << 6) | (1u << 5) | (1u << 3) | 1u);
}

TEST(PocsagCodeword, FunctionBitsFollowTheRicBits) {
    for (int function = 0; function < air::kPocsagFunctionCount; ++function) {
        // The shift leaves the three frame bits at zero, as they do not reach the codeword. With
        // function 3 the information is 0x48D14 | 3 = 0x48D17.
        const std::uint32_t codeword = telegram::MakePocsagAddressCodeword(0x12345 << 3, function);
        EXPECT_EQ(telegram::PocsagInformation(codeword),
                  (0x12345u << 2) | static_cast<std::uint32_t>(function));
        EXPECT_EQ(codeword >> 31, 0u);
    }
}

// Every pattern of one or two wrong bits in each of these codewords is put right, and
// counted; every pattern of three is rejected rather than turned into another codeword.
std::vector<std::uint32_t> SampleCodewords() {
    // Addresses and messages both appear with information of all zeros and all ones, so each
    // information bit is flipped in both directions.
    return {air::kPocsagSyncCodeword,
            air::kPocsagIdleCodeword,
            telegram::MakePocsagAddressCodeword(0, 0),
            telegram::MakePocsagAddressCodeword(2097151, 3),
            telegram::MakePocsagAddressCodeword(1234567, 2),
            telegram::MakePocsagMessageCodeword(0x00000),
            telegram::MakePocsagMessageCodeword(0xFFFFF),
            telegram::MakePocsagMessageCodeword(0x5A5A5)};
}

TEST(PocsagCodewordCorrection, PutsRightEveryOneAndTwoBitError) {
    for (const std::uint32_t codeword : SampleCodewords()) {
        const auto exact = telegram::CorrectPocsagCodeword(codeword);
        ASSERT_TRUE(exact);
        EXPECT_EQ(exact->codeword, codeword);
        EXPECT_EQ(exact->correctedBits, 0);
        // All 32 positions count, including the parity bit (0) and the flag (31): 32 single errors
        // and 496 pairs per codeword.
        for (int first = 0; first < 32; ++first) {
            const std::uint32_t one = codeword ^ (1u << first);
            const auto fixedOne = telegram::CorrectPocsagCodeword(one);
            ASSERT_TRUE(fixedOne) << std::hex << codeword << " bit " << std::dec << first;
            EXPECT_EQ(fixedOne->codeword, codeword);
            EXPECT_EQ(fixedOne->correctedBits, 1);
            // Starting above first keeps the two bits distinct; flipping the same bit twice would
            // give back the undamaged codeword.
            for (int second = first + 1; second < 32; ++second) {
                const auto fixedTwo = telegram::CorrectPocsagCodeword(one ^ (1u << second));
                ASSERT_TRUE(fixedTwo)
                    << std::hex << codeword << " bits " << std::dec << first << "," << second;
                EXPECT_EQ(fixedTwo->codeword, codeword);
                EXPECT_EQ(fixedTwo->correctedBits, 2);
            }
        }
    }
}

TEST(PocsagCodewordCorrection, RejectsEveryThreeBitError) {
    for (const std::uint32_t codeword : SampleCodewords()) {
        int accepted = 0;
        for (int a = 0; a < 32; ++a) {
            for (int b = a + 1; b < 32; ++b) {
                // This makes 4960 patterns per codeword. Codewords differ from each other in at
                // least six bits, so three wrong bits leave the word at least three away from
                // every codeword, beyond a two-bit correction.
                for (int c = b + 1; c < 32; ++c) {
                    const std::uint32_t received = codeword ^ (1u << a) ^ (1u << b) ^ (1u << c);
                    if (telegram::CorrectPocsagCodeword(received)) ++accepted;
                }
            }
        }
        EXPECT_EQ(accepted, 0) << std::hex << codeword;
    }
}

// Four errors can land within two bits of another codeword; the decoder then yields that
// codeword with two corrections, and nothing at codeword level can tell. This pins the
// limit down: some four-bit patterns do this.
TEST(PocsagCodewordCorrection, FourBitErrorsCanReachAnotherCodeword) {
    const std::uint32_t codeword = telegram::MakePocsagAddressCodeword(1234567, 2);
    int miscorrected = 0;
    for (int a = 0; a < 32; ++a) {
        for (int b = a + 1; b < 32; ++b) {
            for (int c = b + 1; c < 32; ++c) {
                for (int d = c + 1; d < 32; ++d) {
                    const std::uint32_t received =
                        codeword ^ (1u << a) ^ (1u << b) ^ (1u << c) ^ (1u << d);
                    const auto corrected = telegram::CorrectPocsagCodeword(received);
                    if (!corrected) continue;
                    // The codeword sent is four bits away and out of reach. Any other one starts
                    // at least six bits away, and four flips bring it no nearer than two, hence
                    // exactly two corrections.
                    EXPECT_NE(corrected->codeword, codeword);
                    EXPECT_EQ(corrected->correctedBits, 2);
                    EXPECT_EQ(telegram::PocsagSyndrome(corrected->codeword), 0u);
                    ++miscorrected;
                }
            }
        }
    }
    // Without this the test would also pass if every pattern were rejected, since the loop skips
    // rejected words.
    EXPECT_GT(miscorrected, 0);
}

}  // namespace

}  // namespace quorvel
