#include <gtest/gtest.h>

#include "air/code_page_1252.h"

namespace quorvel {

namespace {

TEST(CodePage1252, EveryByteConvertsToUtf8AndBack) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const std::optional<std::string> back = air::Utf8ToCp1252(air::Cp1252ToUtf8(one));
        ASSERT_TRUE(back.has_value()) << "byte " << byte;
        EXPECT_EQ(*back, one) << "byte " << byte;
    }
}

TEST(CodePage1252, KnownCharacters) {
    EXPECT_EQ(air::Utf8ToCp1252("\xC3\x9C"
                                "bung L\xC3\xB6schzug"),
              "\xDC"
              "bung L\xF6schzug");
    EXPECT_EQ(air::Utf8ToCp1252("\xE2\x82\xAC"), "\x80");  // euro sign
    EXPECT_EQ(air::Utf8ToCp1252("\xC5\xB8"), "\x9F");      // Y with diaeresis
    EXPECT_EQ(air::Cp1252ToUtf8("\x84\x93"), "\xE2\x80\x9E\xE2\x80\x9C");
}

TEST(CodePage1252, RefusesWhatItCannotHoldAndMalformedUtf8) {
    for (const char* text : {"\xE2\x98\x83",      // a snowman: not in the code page
                             "\xC4\x80",          // A with macron
                             "\xF0\x9F\x93\xBB",  // beyond the basic plane
                             "\xC3",              // cut short
                             "\xC0\xAF",          // overlong form of '/'
                             "\xED\xA0\x80",      // a surrogate
                             "\x80", "\xFF"}) {   // stray bytes
        EXPECT_FALSE(air::Utf8ToCp1252(text).has_value()) << text;
    }
}

}  // namespace

}  // namespace quorvel
