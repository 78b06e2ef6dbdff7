/*
 * Builds deterministic in-memory pictures for the codec tests. Each generator takes a canvas from
 * Blank, whose rows are three pixels longer than the picture is wide, writes its visible pixels
 * through Put and returns the picture by value. The pixels depend on the arguments alone, so a
 * repeated call gives an identical picture.
 */
#include "test_pictures.h"

#include <algorithm>
#include <cmath>

namespace codecs_test {

namespace {

constexpr int kRowPadding = 3;

TestPicture Blank(std::string name, int width, int height) {
    TestPicture picture{std::move(name), width, height, width + kRowPadding, {}};
    // The padding holds a colour no picture uses, so reading it shows up as an error.
    picture.pixels.assign(std::size_t(picture.stride) * std::size_t(height), gdi::Rgb(255, 0, 255));
    return picture;
}

// There is no range check: an x from width up to stride - 1 would land silently in the padding.
void Put(TestPicture& picture, int x, int y, gdi::Pixel colour) {
    picture.pixels[picture.index(x, y)] = colour;
}

int Clamp(double value) {
    return std::clamp(int(std::lround(value)), 0, 255);
}

}  // namespace

TestPicture Gradient(int width, int height) {
    TestPicture picture = Blank("gradient", width, height);
    // The divisors are at least 1, so a side of one pixel gives 0 instead of dividing by zero.
    // With height 3 the green rows are 0, 127 and 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(picture, x, y,
                gdi::Rgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                         (x + y) * 255 / std::max(1, width + height - 2)));
    return picture;
}

TestPicture HardEdges(int width, int height) {
    TestPicture picture = Blank("hard_edges", width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            gdi::Pixel colour =
                ((x / 8 + y / 8) % 2 == 0) ? gdi::Rgb(0, 0, 0) : gdi::Rgb(255, 255, 255);
            // Rows 32 to 39 of every 40 replace the squares with bars, so a picture needs at least
            // 33 rows to show them.
            if (y % 40 >= 32)
                colour = x % 3 == 0   ? gdi::Rgb(255, 0, 0)
                         : x % 3 == 1 ? gdi::Rgb(0, 255, 0)
                                      : gdi::Rgb(0, 0, 255);
            Put(picture, x, y, colour);
        }
    return picture;
}

TestPicture PhotoLike(int width, int height) {
    TestPicture picture = Blank("photo_like", width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // Unsigned arithmetic wraps, and the top four bits give 0 to 15. All channels share
            // one grain, so it shifts brightness only.
            noise = noise * 1664525u + 1013904223u;
            const double grain = double(int(noise >> 28) - 8) * 0.5;  // -4 .. +3.5
            const double r = 120 + 90 * std::sin(3.1 * u + 1.3 * v) + grain;
            const double g = 110 + 70 * std::cos(2.3 * v - 1.7 * u) + grain;
            const double b = 100 + 80 * std::sin(1.9 * (u + v) + 0.5) * std::cos(2.9 * u) + grain;
            Put(picture, x, y, gdi::Rgb(Clamp(r), Clamp(g), Clamp(b)));
        }
    return picture;
}

TestPicture SinglePixel(gdi::Pixel colour) {
    TestPicture picture = Blank("single_pixel", 1, 1);
    Put(picture, 0, 0, colour);
    return picture;
}

}  // namespace codecs_test
