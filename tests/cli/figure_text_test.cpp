// The reports' figures: a figure that rounds to zero has no minus, and a count of one is
// singular.
#include "report/figure_text.h"

#include <gtest/gtest.h>

namespace quorvel {

namespace {

TEST(FigureText, NoNegativeZeroAndCountsInNumber) {
    struct Case {
        const char* format;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"%+.1f", -0.04, "+0.0"}, {"%+.2f", -0.004, "+0.00"}, {"%.1f", -0.04, "0.0"},
        {"%+.0f", -0.4, "+0"},    {"%.2f", -0.0, "0.00"},     {"%+.1f", -0.05001, "-0.1"},
        {"%.1f", -12.0, "-12.0"}, {"%+.2f", 0.004, "+0.00"},  {"%+.1f", -100.0, "-100.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::FixedFigure(c.format, c.value), c.shown) << c.format << " " << c.value;
    }
    EXPECT_EQ(report::Counted(1, "bit", "bits"), "1 bit");
    EXPECT_EQ(report::Counted(0, "bit", "bits"), "0 bits");
    EXPECT_EQ(report::Counted(12, "one", "ones"), "12 ones");
}

}  // namespace

}  // namespace quorvel
