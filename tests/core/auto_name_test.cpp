/*
 * Pins how AutoName turns seconds of the day into a name of whole digits, rounded and kept from 0
 * to 86400.
 */
#include "core/auto_name.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Halves are exact in a float, so these are true ties: 43200.5 goes down to 43200, 43201.5 up to
// 43202.
TEST(AutoName, RoundsTheSecondsHalfToEven) {
    const struct {
        float seconds;
        const char* name;
    } cases[] = {
        {0.0f, "0"},         {0.4f, "0"},         {0.5f, "0"},         {1.5f, "2"},
        {43200.5f, "43200"}, {43201.5f, "43202"}, {50600.0f, "50600"}, {50600.6f, "50601"},
        {86399.4f, "86399"}, {86399.5f, "86400"}, {86399.9f, "86400"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoName(c.seconds), c.name) << c.seconds;
    }
}

TEST(AutoName, StaysDigitsOnlyOutsideTheDay) {
    EXPECT_EQ(AutoName(-3.0f), "0");
    EXPECT_EQ(AutoName(90000.0f), "86400");
}

}  // namespace
}  // namespace core
