#include <gtest/gtest.h>

#include "panel/parse_hex_field.h"

namespace quorvel {

namespace {

struct FieldCase {
    const char* text;
    std::uint32_t value;
};

TEST(ParseHexField, FieldTexts) {
    const FieldCase cases[] = {
        {"", 0},
        {"5", 0x5},
        {"52", 0x52},
        {"FF", 0xFF},
        {"ff", 0xFF},
        {"5G", 0x5},
        {"G5", 0},
        {" 5", 0x5},
        {"-1", 0xFFFFFFFF},
        {"-", 0},
        {"+7", 0x7},
        {"0x1A", 0x1A},
        {"0X", 0},
        {"\t\n\v\f\r 3", 0x3},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"-0x10", 0xFFFFFFF0},
        {"123456789", 0xFFFFFFFF},
        {"-123456789", 0xFFFFFFFF},
        {"000000005", 0x5},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(panel::ParseHexField(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace

}  // namespace quorvel
