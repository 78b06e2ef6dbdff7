/*
 * Checks that core::CountOf puts the right one of three Russian noun forms after a number.
 */
#include "core/plural.h"

#include <gtest/gtest.h>

namespace {

TEST(RussianPluralTest, TheNounFollowsTheLastDigitsOfTheNumber) {
    struct Case {
        std::uint64_t n;
        const char* text;
    };
    // 11, 12, 14, 111 and 112 take the third form despite ending in 1, 2 or 4, while 21 and 101
    // take the first.
    for (const Case& c :
         {Case{0, "0 файлов"}, Case{1, "1 файл"}, Case{2, "2 файла"}, Case{4, "4 файла"},
          Case{5, "5 файлов"}, Case{11, "11 файлов"}, Case{12, "12 файлов"}, Case{14, "14 файлов"},
          Case{21, "21 файл"}, Case{22, "22 файла"}, Case{25, "25 файлов"}, Case{101, "101 файл"},
          Case{111, "111 файлов"}, Case{112, "112 файлов"}, Case{1002, "1002 файла"},
          Case{2000, "2000 файлов"}})
        EXPECT_EQ(core::CountOf(c.n, "файл", "файла", "файлов"), c.text) << c.n;
}

}  // namespace
