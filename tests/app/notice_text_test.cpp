/*
 * Compares the Russian notice texts with exact strings: the summary and progress lines, whose
 * words must agree with the numbers, and the body that lists refusals.
 */
#include "app/notice_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::notice_text::Body;
using app::notice_text::Progress;
using app::notice_text::Summary;

TEST(NoticeText, TheSummaryAgreesWithItsNumbers) {
    struct Case {
        std::size_t saved;
        std::size_t total;
        const char* summary;
    };
    // The noun follows the total and the verb follows the saved count, each by its last digits: 2
    // of 101 gives "рисунка" for 101 but "сохранены" for 2. Numbers ending in 11 take the plural
    // although they end in 1. A total of one drops the numbers, and nothing saved drops the
    // folder.
    const Case cases[] = {
        {12, 13, "Ужимчик: 12 из 13 рисунков сохранены в Pic25.12.2026"},
        {1, 3, "Ужимчик: 1 из 3 рисунков сохранён в Pic25.12.2026"},
        {21, 21, "Ужимчик: 21 из 21 рисунка сохранён в Pic25.12.2026"},
        {11, 11, "Ужимчик: 11 из 11 рисунков сохранены в Pic25.12.2026"},
        {2, 101, "Ужимчик: 2 из 101 рисунка сохранены в Pic25.12.2026"},
        {111, 111, "Ужимчик: 111 из 111 рисунков сохранены в Pic25.12.2026"},
        {0, 13, "Ужимчик: ни один из 13 рисунков не сохранён"},
        {0, 31, "Ужимчик: ни один из 31 рисунка не сохранён"},
        {1, 1, "Ужимчик: рисунок сохранён в Pic25.12.2026"},
        {0, 1, "Ужимчик: рисунок не сохранён"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Summary(c.saved, c.total, "Pic25.12.2026"), c.summary);
    EXPECT_EQ(Progress(3, 13), "Ужимчик: обработано 3 из 13 рисунков");
    EXPECT_EQ(Progress(5, 21), "Ужимчик: обработано 5 из 21 рисунка");
}

TEST(NoticeText, TheBodyListsTheRefusalsEscapedForMarkupAndCutsALongList) {
    const std::vector<std::string> refusals = {"«a<1>.jpg»: Это не рисунок", "«b&c.png»: обрезан",
                                               "«d.gif»: нет прав"};
    EXPECT_EQ(Body(refusals, false),
              "«a<1>.jpg»: Это не рисунок\n«b&c.png»: обрезан\n«d.gif»: нет прав");
    // With a limit of 2, the three refusals give two lines and a closing count of 3 - 2 = 1.
    EXPECT_EQ(Body(refusals, true, 2),
              "«a&lt;1&gt;.jpg»: Это не рисунок\n«b&amp;c.png»: обрезан\n…и ещё 1");
    EXPECT_EQ(Body({}, true), "");
}

}  // namespace
