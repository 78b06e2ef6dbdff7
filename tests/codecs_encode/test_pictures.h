#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace codecs_test {

// Pixels owned by a test, with rows deliberately longer than the picture is wide so that
// an encoder that confuses width and stride shows it.
struct TestPicture {
    std::string name;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<gdi::Pixel> pixels;
    bool alpha = false;  // the fourth byte is straight alpha

    gdi::ConstBitmapView view() const { return {pixels.data(), width, height, stride, alpha}; }
    // Where pixel (x, y) lies in `pixels`.
    std::size_t index(int x, int y) const {
        return std::size_t(y) * std::size_t(stride) + std::size_t(x);
    }
    gdi::Pixel at(int x, int y) const { return pixels[index(x, y)]; }
};

// Red rises to the right, green downwards, blue along the diagonal.
TestPicture Gradient(int width, int height);
// Black and white squares of 8 pixels with pure red, green and blue bars: hard edges.
TestPicture HardEdges(int width, int height);
// A smooth photo-like picture (soft blobs of colour) with a little deterministic noise.
TestPicture PhotoLike(int width, int height);
TestPicture SinglePixel(gdi::Pixel colour);

}  // namespace codecs_test
