/*
 * Starts and stops GDI+, keeping the token and the outcome of the latest start in file-wide
 * variables, so that shutdown gets that token and runs only if that start succeeded.
 */
#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"

namespace SaveBitmapAs {

namespace {

gdiplus::ULONG_PTR GdipToken = 0;
bool GdipStarted = false;

}  // namespace

void StartImaging(std::int32_t version) {
    gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = gdiplus::UINT(version);
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = 0;
    input.SuppressExternalCodecs = 0;
    GdipStarted = gdiplus::GdiplusStartup(&GdipToken, &input, nullptr) == gdiplus::Ok;
}

void StopImaging() {
    if (GdipStarted)
        gdiplus::GdiplusShutdown(GdipToken);
}

}  // namespace SaveBitmapAs
