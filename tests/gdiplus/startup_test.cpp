/*
 * Checks which startup inputs GDI+ refuses, how overlapping starts end, and what a start without
 * the background thread hands back. ListAnswers probes whether the library is running, so the
 * tests expecting false from it need every other start in the process already shut down.
 */
#include <gtest/gtest.h>

#include "platform/gdiplus/gdiplus.h"

namespace {

using namespace gdiplus;

// Only the status matters here: the size query is expected to succeed just while a start is
// outstanding.
bool ListAnswers() {
    UINT count = 0;
    UINT size = 0;
    return GdipGetImageEncodersSize(&count, &size) == Ok;
}

TEST(GdiplusStartup, RefusesBadInput) {
    // A nonzero marker, so the check below shows that refused starts leave the caller's token
    // unwritten.
    ULONG_PTR token = 77;
    GdiplusStartupInput version2;
    version2.GdiplusVersion = 2;
    GdiplusStartupInput version0;
    version0.GdiplusVersion = 0;
    GdiplusStartupInput quiet;
    quiet.SuppressBackgroundThread = 1;
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(nullptr, &version2, nullptr), InvalidParameter);
    EXPECT_EQ(GdiplusStartup(&token, &version2, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(GdiplusStartup(&token, &version0, nullptr), UnsupportedGdiplusVersion);
    // Suppressing the thread requires an output to receive the hooks, so a null one is refused.
    EXPECT_EQ(GdiplusStartup(&token, &quiet, nullptr), InvalidParameter);
    EXPECT_EQ(token, 77u);
    EXPECT_FALSE(ListAnswers());
}

TEST(GdiplusStartup, EachStartLastsUntilItsOwnShutdown) {
    const GdiplusStartupInput input;
    ULONG_PTR first = 0;
    ULONG_PTR second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, second);
    EXPECT_TRUE(ListAnswers());

    GdiplusShutdown(first);
    GdiplusShutdown(first);        // a second shutdown of one token ends nothing more
    GdiplusShutdown(second + 99);  // nor does a token never given
    EXPECT_TRUE(ListAnswers());
    // The repeated and unknown tokens must not have used up this start.
    GdiplusShutdown(second);
    EXPECT_FALSE(ListAnswers());
}

TEST(GdiplusStartup, FillsTheOutputForASuppressedBackgroundThread) {
    GdiplusStartupInput input;
    input.SuppressBackgroundThread = 1;
    GdiplusStartupOutput output;
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
    ASSERT_NE(output.NotificationHook, nullptr);
    ASSERT_NE(output.NotificationUnhook, nullptr);
    ULONG_PTR hook = 5;
    EXPECT_EQ(output.NotificationHook(&hook), Ok);
    output.NotificationUnhook(hook);
    GdiplusShutdown(token);
}

}  // namespace
