/*
 * Pairs one startup with one shutdown around each derived test's body, handing the token over in
 * token_.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/gdiplus/gdiplus.h"

// Keeps GDI+ started for each test.
class GdiplusStarted : public ::testing::Test {
protected:
    void SetUp() override {
        const gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(gdiplus::GdiplusStartup(&token_, &input, nullptr), gdiplus::Ok);
    }
    void TearDown() override { gdiplus::GdiplusShutdown(token_); }

    // Stays zero if startup fails without writing it; TearDown still runs then.
    gdiplus::ULONG_PTR token_ = 0;
};
