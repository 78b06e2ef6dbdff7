#include <cstdint>
#include <optional>

#include "platform/codecs/decode_formats.h"
#include "platform/codecs/decode_orientation.h"
#include "platform/codecs/decode_support.h"

// Netpbm's bitmaps: plain (P1, digits) and raw (P4, packed bits), 1 black and 0 white.
// Qt's reader wants a blank between plain digits, which the format does not ask for, stops
// at raw rows past 32,767 pixels, and takes seconds over a large plain file.
namespace codecs::decode {

namespace {

bool Blank(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Passes over blanks and comments (from '#' to the end of the line).
void SkipBlanks(Bytes bytes, std::size_t& at) {
    while (at < bytes.size()) {
        if (bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r')
                ++at;
        } else if (Blank(bytes[at])) {
            ++at;
        } else {
            return;
        }
    }
}

// A decimal number after blanks; nothing when there is none or it is past any size.
std::optional<std::int64_t> Number(Bytes bytes, std::size_t& at) {
    SkipBlanks(bytes, at);
    std::int64_t value = 0;
    const std::size_t start = at;
    for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
        value = value * 10 + (bytes[at] - '0');
        if (value > 1'000'000'000)
            return std::nullopt;
    }
    if (at == start)
        return std::nullopt;
    return value;
}

constexpr gdi::Pixel kBlack = gdi::Rgb(0, 0, 0);
constexpr gdi::Pixel kWhite = gdi::Rgb(255, 255, 255);

}  // namespace

bool IsPbm(Bytes bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4') &&
           (Blank(bytes[2]) || bytes[2] == '#');
}

core::Result<Picture> Pbm(Bytes bytes, const DecodeOptions&) {
    const bool plain = bytes[1] == '1';
    std::size_t at = 2;
    const std::optional<std::int64_t> width = Number(bytes, at);
    const std::optional<std::int64_t> height = Number(bytes, at);
    if (!width || !height)
        return Corrupt("PBM");
    if (auto size = CheckSize(*width, *height); !size)
        return size.error();
    const int w = int(*width), h = int(*height);
    if (plain) {
        // Every pixel takes a digit at least; a file without them all is cut short.
        if (std::int64_t(bytes.size() - at) < *width * *height)
            return Corrupt("PBM");
    } else {
        // One blank ends the header; the rows follow, each in whole bytes.
        if (at >= bytes.size() || !Blank(bytes[at]))
            return Corrupt("PBM");
        ++at;
        if (std::uint64_t(bytes.size() - at) < std::uint64_t((w + 7) / 8) * std::uint64_t(h))
            return Corrupt("PBM");
    }
    auto pixels = gdi::Bitmap::Create(w, h);
    if (!pixels)
        return pixels.error();
    const gdi::BitmapView view = pixels->view();
    for (int y = 0; y < h; ++y) {
        gdi::Pixel* row = view.row(y);
        if (!plain) {
            const std::uint8_t* packed =
                bytes.data() + at + std::size_t(y) * std::size_t((w + 7) / 8);
            for (int x = 0; x < w; ++x)
                row[x] = (packed[x >> 3] >> (7 - (x & 7)) & 1) ? kBlack : kWhite;
            continue;
        }
        for (int x = 0; x < w;) {
            if (at == bytes.size())
                return Corrupt("PBM");
            const std::uint8_t c = bytes[at++];
            if (c == '0' || c == '1')
                row[x++] = c == '1' ? kBlack : kWhite;
            else if (c == '#')
                for (; at < bytes.size() && bytes[at] != '\n'; ++at) {
                }
            else if (!Blank(c))
                return Corrupt("PBM");
        }
    }
    return MakeUpright(std::move(pixels.value()), 1, w, h);
}

}  // namespace codecs::decode
