/*
 * Produces the JPEG files the codec tests run on and compares decodes of them. `Make` saves the
 * synthetic picture as a PPM, passes it through command-line tools and reads the resulting file
 * back. `DecodeBothWays` decodes such bytes twice, and `Difference` turns a mismatch between two
 * pictures into text a test can print.
 */
#include "jpeg_fixtures.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <fstream>
#include <random>

namespace jpeg_fixtures {

QImage Photo(int width, int height, int flat_bottom) {
    QImage image(width, height, QImage::Format_RGB32);
    // The seed depends on the size alone, so a recipe gets the same pixels on every run.
    std::minstd_rand random(unsigned(width * 7919 + height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With a height of 200 and `flat_bottom` 40, rows 160 to 199 are flat. They draw no
            // random numbers, but being last they leave the noise above them unchanged.
            if (y >= height - flat_bottom) {
                image.setPixel(x, y, qRgb(12, 12, 12));
                continue;
            }
            const int noise = int(random() % 24) - 12;
            // Tiles of 37 × 23 pixels do not line up with 8 × 8 blocks, so edges fall inside
            // blocks.
            const bool edge = (x / 37 + y / 23) % 2 == 0;
            const int r = std::clamp(int(128 + 100 * std::sin(x * 0.05)) + noise, 0, 255);
            const int g = std::clamp(int(128 + 90 * std::cos(y * 0.07)) + noise, 0, 255);
            const int b = std::clamp((edge ? 200 : 40) + noise, 0, 255);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

Bytes Make(const Recipe& r) {
    // Only the recipe's name goes into the file names, so different recipes need different names.
    const auto ppm = fixtures::PathFor(r.name + ".ppm");
    const auto first = fixtures::PathFor(r.name + "-1.jpg");
    const auto out = fixtures::PathFor(r.name + ".jpg");
    const auto scans = fixtures::PathFor(r.name + ".scans");
    if (!fixtures::Save(Photo(r.width, r.height, r.flat_bottom), ppm, "ppm"))
        return {};
    if (!r.scans.empty())
        std::ofstream(scans) << r.scans;
    auto with_scans = [&](std::string args) {
        const std::size_t at = args.find("{scans}");
        // 7 is the length of `{scans}`. The quotes keep a path with spaces as one shell argument.
        if (at != std::string::npos)
            args.replace(at, 7, std::string(1, '\'').append(scans.string()).append(1, '\''));
        return args;
    };
    // The CMYK branch does not use `cjpeg_args`.
    const bool made =
        r.cmyk ? fixtures::Shell("convert {in} -colorspace CMYK -quality 90 {out}", ppm, first)
               : fixtures::Shell("cjpeg " + with_scans(r.cjpeg_args) + " -outfile {out} {in}", ppm,
                                 first);
    if (!made)
        return {};
    if (r.jpegtran_args.empty())
        return fixtures::ReadAll(first);
    if (!fixtures::Shell("jpegtran " + with_scans(r.jpegtran_args) + " -outfile {out} {in}", first,
                         out))
        return {};
    return fixtures::ReadAll(out);
}

std::string Difference(const codecs::Picture& got, const codecs::Picture& want) {
    if (got.width != want.width || got.height != want.height)
        return "picture sizes differ";
    const gdi::Bitmap& a = got.pixels;
    const gdi::Bitmap& b = want.pixels;
    // The sizes must match before the loop, which indexes both bitmaps with the bounds of `a`.
    if (a.width() != b.width() || a.height() != b.height())
        return "pixel sizes differ: " + std::to_string(a.width()) + " × " +
               std::to_string(a.height()) + " against " + std::to_string(b.width()) + " × " +
               std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.row(y)[x] != b.row(y)[x])
                return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                       ") of " + std::to_string(a.width()) + " × " + std::to_string(a.height());
    return "";
}

Pair DecodeBothWays(const Bytes& bytes, int min, const codecs::jpeg::Ways& ways) {
    codecs::DecodeOptions options;
    // Both decodes get the same options, so they differ only in the ways allowed.
    options.min_width = options.min_height = min;
    codecs::jpeg::Ways serial;
    serial.prune = serial.bands = serial.split = false;
    codecs::jpeg::Way used = codecs::jpeg::Way::Whole;
    auto fast = codecs::jpeg::Decode(bytes, options, ways, &used);
    // Passing null here leaves `used` describing the fast decode alone. Neither result is checked,
    // so callers test `ok()` first.
    auto whole = codecs::jpeg::Decode(bytes, options, serial, nullptr);
    return Pair{std::move(fast), std::move(whole), used};
}

}  // namespace jpeg_fixtures
