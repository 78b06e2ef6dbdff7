/*
 * Pins rounding of doubles and floats to 32-bit integers: ties go to the even neighbour, and
 * values with no such integer still get a defined result.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core {
namespace {

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    const struct {
        double value;
        std::int32_t whole;
    } cases[] = {
        {0.5, 0},    {1.5, 2},      {2.5, 2},     {-0.5, 0},      {-1.5, -2},
        {-2.5, -2},  {100.5, 100},  {101.5, 102}, {600.778, 601}, {450.746, 451},
        {0.4999, 0}, {-0.5001, -1}, {2.0, 2},     {1279.5, 1280}, {799.5, 800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.whole) << c.value;
        // Halves of this size are exact in float, so the cast keeps each tie a tie.
        EXPECT_EQ(RoundHalfEven(static_cast<float>(c.value)), c.whole) << c.value;
    }
}

TEST(RoundHalfEven, SaturatesInsteadOfOverflowing) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(RoundHalfEven(2147483647.4), kMax);
    EXPECT_EQ(RoundHalfEven(1e300), kMax);
    EXPECT_EQ(RoundHalfEven(-1e300), kMin);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<float>::infinity()), kMax);
    // NaN has no nearest integer, and 0 is expected for it.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(-2147483648.0), kMin);
    // A double holds this half exactly, so it is a true tie, and the even ...646 wins.
    EXPECT_EQ(RoundHalfEven(2147483646.5), 2147483646);
}

}  // namespace
}  // namespace core
