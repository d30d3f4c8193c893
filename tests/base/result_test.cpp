#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvel {
namespace {

Result<int> Half(int n) {
    if (n % 2 != 0) return Error{std::to_string(n) + " is odd"};
    return n / 2;
}

Result<void> Even(int n) {
    if (n % 2 != 0) return Error{"odd"};
    return {};
}

TEST(Result, CarriesTheValueOrTheMessage) {
    const Result<int> half = Half(8);
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, 4);
    const Result<int> odd = Half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "7 is odd");

    EXPECT_TRUE(Even(2).has_value());
    const Result<void> failed = Even(3);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "odd");
}

TEST(Result, HandsOnAValueThatOnlyMoves) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(5);
    const std::unique_ptr<int> taken = std::move(made).value();
    EXPECT_EQ(*taken, 5);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
TEST(ResultDeathTest, ReadingTheWrongSideStopsTheProgram) {
    EXPECT_DEATH((void)Half(7).value(), "value of a failed result");
    EXPECT_DEATH((void)Half(8).error(), "error of a successful result");
    EXPECT_DEATH((void)Even(2).error(), "error of a successful result");
}
#endif

}  // namespace
}  // namespace quorvel
