/*
 * Tests the replaceable services behind the forms: recorders nest, the newest live one taking each
 * message box, and a fixed environment replays its date and time readings in order.
 */
#include <gtest/gtest.h>

#include "platform/forms/environment.h"
#include "platform/forms/message_box.h"

namespace {

TEST(MessageBoxes, ARecorderTakesTheBoxesWithTheirCaption) {
    forms::MessageBoxRecorder outer;
    {
        forms::MessageBoxRecorder inner;
        forms::MsgBox("ERROR!     Нет тямы");
        forms::MsgBox("Такое имя уже есть!", forms::MsgIcon::Warning, "Занято");
        const std::vector<forms::MessageBoxCall> expected = {
            {"ERROR!     Нет тямы", forms::MsgIcon::None, "Ужимчик"},
            {"Такое имя уже есть!", forms::MsgIcon::Warning, "Занято"},
        };
        EXPECT_EQ(inner.calls(), expected);
    }
    // The outer recorder got nothing while the inner one lived. Once the inner scope has closed,
    // the next box goes to the outer again.
    EXPECT_TRUE(outer.calls().empty());
    forms::MsgBox("после");
    ASSERT_EQ(outer.calls().size(), 1u);
    EXPECT_EQ(outer.calls()[0].text, "после");
}

TEST(Environments, AFixedClockHandsOutItsReadingsInTurn) {
    forms::FixedEnvironment clock("/prog", {"04.05.2008", "05.05.2008"}, {86399.6f, 0.4f});
    EXPECT_EQ(clock.DateText(), "04.05.2008");
    EXPECT_EQ(clock.DateText(), "05.05.2008");
    // Past the end the last reading repeats, yet the count still rises: two strings, three calls,
    // three readings.
    EXPECT_EQ(clock.DateText(), "05.05.2008");
    EXPECT_EQ(clock.date_readings(), 3);
    EXPECT_FLOAT_EQ(clock.TimeOfDay(), 86399.6f);
    EXPECT_FLOAT_EQ(clock.TimeOfDay(), 0.4f);
    EXPECT_EQ(forms::SystemEnvironment("/given").ProgramFolder(), "/given");
}

}  // namespace
