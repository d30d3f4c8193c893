#include "report/json_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// A figure keeps the places it was measured to and reads back as the same double that
// the decimal text of those places gives, ties going to the even place as in C's printf.
TEST(JsonLine, FiguresAreRoundedToTheirPlaces) {
    struct Case {
        double value;
        int decimals;
        const char* printed;
    };
    const Case cases[] = {
        {0.0, 3, "0.0"},          {1.5, 3, "1.5"},
        {2.0004999, 3, "2.0"},    {1199.996, 2, "1200.0"},
        {1200.125, 2, "1200.12"}, {-0.04, 1, "-0.0"},
        {0.1 + 0.2, 3, "0.3"},    {2.5, 0, "2.0"},
        {3.5, 0, "4.0"},          {86400.0005, 3, "86400.0"},
        {1e20, 1, "1e+20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(report::JsonLine({{"x", report::Rounded(c.value, c.decimals)}}),
                  std::string("{\"x\":") + c.printed + "}\n");
    }
    EXPECT_TRUE(std::isnan(report::Rounded(std::numeric_limits<double>::quiet_NaN(), 2)));
}

// Texts stay on their line: controls escaped, UTF-8 as it is, and bytes that are not UTF-8
// replaced rather than passed on or thrown over.
TEST(JsonLine, TextsStayOnOneLineOfUtf8) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {"QuoteAndBackslash", "a\"b\\c", "a\\\"b\\\\c"},
        {"Breaks", "\r\n\t", "\\r\\n\\t"},
        {"OtherC0AndDelete", std::string("\x00\x08\x1B\x7F", 4), "\\u0000\\b\\u001b\x7F"},
        {"Umlaut", "\xC3\x9C", "\xC3\x9C"},
        {"NotUtf8", "a\x81z", "a\xEF\xBF\xBDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report::JsonLine({{"text", c.text}}), "{\"text\":\"" + c.printed + "\"}\n");
    }
}

}  // namespace

}  // namespace quorvel
