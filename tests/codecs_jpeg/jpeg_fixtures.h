#pragma once

#include <string>

#include "fixtures.h"
#include "platform/codecs/jpeg_decode.h"

// JPEG files made by libjpeg's own tools from a photo-like picture, and the comparison of
// the decoder's faster ways with its whole, serial decode.
namespace jpeg_fixtures {

using fixtures::Bytes;

// A width × height picture with smooth areas, edges and fine noise, so that every
// coefficient band carries something. With `flat_bottom`, its last rows are one colour.
QImage Photo(int width, int height, int flat_bottom = 0);

// `cjpeg ARGS` of the photo (or `convert ... -colorspace CMYK` when `cmyk`), then, when
// `jpegtran_args` is not empty, `jpegtran JPEGTRAN_ARGS` of that. `{scans}` in either is
// replaced by the path of a scan script holding `scans`. Empty bytes when a tool fails.
struct Recipe {
    Recipe(std::string name_, int width_, int height_, std::string cjpeg_args_,
           std::string jpegtran_args_ = "", bool cmyk_ = false, std::string scans_ = "",
           int flat_bottom_ = 0)
        : name(std::move(name_)),
          width(width_),
          height(height_),
          cjpeg_args(std::move(cjpeg_args_)),
          jpegtran_args(std::move(jpegtran_args_)),
          cmyk(cmyk_),
          scans(std::move(scans_)),
          flat_bottom(flat_bottom_) {}
    std::string name;
    int width;
    int height;
    std::string cjpeg_args;
    std::string jpegtran_args;
    bool cmyk;
    std::string scans;
    int flat_bottom;
};
Bytes Make(const Recipe& recipe);

// The first difference between two decodes, or "" when they are the same picture, pixel
// for pixel.
std::string Difference(const codecs::Picture& got, const codecs::Picture& want);

// Decodes `bytes` with `min` × `min` as the smallest size asked for (0: the full size),
// once in the whole, serial way and once with `ways`; `used` tells the way taken.
struct Pair {
    core::Result<codecs::Picture> fast;
    core::Result<codecs::Picture> whole;
    codecs::jpeg::Way used = codecs::jpeg::Way::Whole;
};
Pair DecodeBothWays(const Bytes& bytes, int min, const codecs::jpeg::Ways& ways);

}  // namespace jpeg_fixtures
