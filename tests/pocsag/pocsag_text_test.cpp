#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "air/pocsag_air_format.h"
#include "telegram/pocsag_text.h"
#include "tests/support/test_support.h"

namespace quorvel {

namespace {

using Words = std::vector<std::uint32_t>;

// Information words worked out bit by bit: each digit least significant bit first, then the
// fill of spaces (0xC, sent 0 0 1 1); each character least significant bit first, then the
// end-of-transmission characters (0x04, sent 0 0 1 0 0 0 0).
struct KnownText {
    std::string name;
    bool numeric;
    std::string text;
    Words words;
};

// Runs each table row through the encoder and decoder that its numeric flag selects.
class KnownTexts : public testing::TestWithParam<KnownText> {};

TEST_P(KnownTexts, EncodeToTheseWordsAndReadBack) {
    const KnownText& known = GetParam();
    const Result<Words> encoded = known.numeric ? telegram::EncodePocsagNumeric(known.text)
                                                : telegram::EncodePocsagAlphanumeric(known.text);
    ASSERT_TRUE(encoded) << encoded.error();
    const Words& words = *encoded;
    EXPECT_EQ(words, known.words);
    if (known.numeric) {
        EXPECT_EQ(telegram::DecodePocsagNumeric(words), known.text);
    } else {
        bool closed = false;
        EXPECT_EQ(telegram::DecodePocsagAlphanumeric(words, closed), known.text);
        EXPECT_TRUE(closed);
    }
}

// Worked example: "12345" gives the nibbles 1000 0100 1100 0010 1010, which is 0x84C2A. "A" is
// 0x41, sent 1000001, then 0010000 and the first six bits of another closing character, together
// 0x82408. In "ABC" the C is split, six bits in the first word and its last bit at the top of the
// second. An empty numeric text still takes one word, five spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownTexts,
    testing::Values(KnownText{"NumericEmpty", true, "", {0x33333}},
                    KnownText{"NumericOneDigit", true, "1", {0x83333}},
                    KnownText{"NumericFullWord", true, "12345", {0x84C2A}},
                    KnownText{"NumericSpecials", true, "U-() 0", {0xDBF73, 0x03333}},
                    KnownText{"NumericTwoWords", true, "1234567890", {0x84C2A, 0x6E190}},
                    KnownText{"AlphaEmpty", false, "", {0x20408}},
                    KnownText{"AlphaOneLetter", false, "A", {0x82408}},
                    KnownText{"AlphaUmlaut", false, "\xC3\x84", {0xDA408}},
                    KnownText{"AlphaAcrossWords", false, "ABC", {0x82870, 0x90204}}),
    CaseName{});

TEST(PocsagText, GermanLettersTakeTheBracketPlaces) {
    struct Letter {
        const char* utf8;
        std::uint32_t code;
    };
    // Ä [, Ö \, Ü ], ä {, ö |, ü }, ß ~
    for (const Letter& letter :
         {Letter{"\xC3\x84", 0x5B}, Letter{"\xC3\x96", 0x5C}, Letter{"\xC3\x9C", 0x5D},
          Letter{"\xC3\xA4", 0x7B}, Letter{"\xC3\xB6", 0x7C}, Letter{"\xC3\xBC", 0x7D},
          Letter{"\xC3\x9F", 0x7E}}) {
        const Result<Words> words = telegram::EncodePocsagAlphanumeric(letter.utf8);
        ASSERT_TRUE(words) << words.error();
        std::uint32_t code = 0;
        for (int bit = 0; bit < air::kPocsagAlphaCharacterBits; ++bit) {
            code |= (((*words)[0] >> (air::kPocsagInformationBits - 1 - bit)) & 1u) << bit;
        }
        EXPECT_EQ(code, letter.code) << letter.utf8;
    }
}

TEST(PocsagText, TextsOfEveryLengthReadBackClosed) {
    const std::string pattern =
        "Einsatz: B3 Wohnhaus, Hauptstra\xC3\x9F"
        "e 12, \xC3\x96lspur ";
    for (std::size_t length = 0; length <= 80; ++length) {
        std::string text;
        for (std::size_t i = 0; text.size() < length; ++i) text += pattern[i % 26];
        const Result<Words> words = telegram::EncodePocsagAlphanumeric(text);
        ASSERT_TRUE(words) << words.error();
        // The text and its closing character, in whole words.
        EXPECT_EQ(words->size(), (7 * (length + 1) + 19) / 20) << length;
        bool closed = false;
        EXPECT_EQ(telegram::DecodePocsagAlphanumeric(*words, closed), text);
        EXPECT_TRUE(closed) << length;

        std::string digits;
        for (std::size_t i = 0; i < length; ++i) digits += "0123456789 U-)("[i % 15];
        const Result<Words> numeric = telegram::EncodePocsagNumeric(digits);
        ASSERT_TRUE(numeric) << numeric.error();
        EXPECT_EQ(numeric->size(), std::max<std::size_t>(1, (length + 4) / 5)) << length;
        const std::string trimmed = digits.substr(0, digits.find_last_not_of(' ') + 1);
        EXPECT_EQ(telegram::DecodePocsagNumeric(*numeric), trimmed);
    }
}

TEST(PocsagText, RefusesWhatTheCodesCannotCarry) {
    struct Refused {
        bool numeric;
        std::string text;
    };
    for (const Refused& refused :
         {Refused{true, "12a"}, Refused{true, "*"}, Refused{true, "1.5"}, Refused{true, "u"},
          Refused{false, "["}, Refused{false, "a~b"}, Refused{false, "|"}, Refused{false, "\\"},
          Refused{false, "caf\xC3\xA9"}, Refused{false, "\x01"}, Refused{false, "\x7F"},
          Refused{false, "\xC3"}, Refused{false, "\xE2\x82\xAC"}}) {
        const Result<Words> encoded = refused.numeric
                                          ? telegram::EncodePocsagNumeric(refused.text)
                                          : telegram::EncodePocsagAlphanumeric(refused.text);
        ASSERT_FALSE(encoded) << refused.text;
        EXPECT_FALSE(encoded.error().empty()) << refused.text;
    }
}

TEST(PocsagText, ReadingTellsTheTypesApart) {
    // Numeric messages do not read as closed text, and a spare digit marks a text.
    for (const std::string digits : {"1", "112", "12345", "0123456789", "4000", "99999 U"}) {
        const Result<Words> words = telegram::EncodePocsagNumeric(digits);
        ASSERT_TRUE(words);
        bool closed = true;
        telegram::DecodePocsagAlphanumeric(*words, closed);
        EXPECT_FALSE(closed) << digits;
    }
    EXPECT_FALSE(telegram::DecodePocsagNumeric({0x50000}));  // spare digit first
    bool closed = true;
    EXPECT_EQ(telegram::DecodePocsagAlphanumeric({0x82000}, closed), "A");  // ended by NUL
    EXPECT_FALSE(closed);
    EXPECT_EQ(telegram::DecodePocsagAlphanumeric({0x82408, 0xFFFFF}, closed),
              "A");  // garbage after
    EXPECT_FALSE(closed);
}

}  // namespace

}  // namespace quorvel
