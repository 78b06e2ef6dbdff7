/*
 * Builds small image files byte by byte or through the codec libraries, as input for tests of
 * image readers. Most functions return the whole file in memory, and those that check a library
 * call answer its failure with an empty result; the ones that write to a path return false
 * instead. The formats laid out by hand share the little-endian and big-endian writers and the PNG
 * chunk writer, which append to a buffer the caller owns. Several functions put a large size in a
 * header over a tiny payload, so a huge image can be claimed at almost no cost. No state is kept
 * between calls, and the same arguments describe the same picture.
 */
#include "tests/support/sample_files.h"

#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>

namespace samples {

namespace {

struct TjDestroy {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
struct TjFree {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};
struct TiffClose {
    void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};
struct WebpFree {
    void operator()(std::uint8_t* buffer) const noexcept { WebPFree(buffer); }
};
struct AnimEncoderDelete {
    void operator()(WebPAnimEncoder* encoder) const noexcept { WebPAnimEncoderDelete(encoder); }
};
struct DeflateEnd {
    void operator()(z_stream* stream) const noexcept { deflateEnd(stream); }
};

// A WebPPicture owns pixel memory once imported; this frees it with the picture.
class WebpPicture {
public:
    // The picture starts zeroed, so the destructor has no pixels to free even when initialisation
    // fails. Callers must check ok() before they set fields or import pixels.
    WebpPicture() { ok_ = WebPPictureInit(&picture_) != 0; }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    // A copy would share the pixel memory, and both destructors would free it.
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;
    bool ok() const { return ok_; }
    WebPPicture* get() { return &picture_; }

private:
    WebPPicture picture_{};
    bool ok_ = false;
};

// Neither a length nor a terminating zero is written, so formats that need one add it themselves.
void PutText(Bytes& out, std::string_view text) {
    // Byte by byte: GCC 12 warns falsely (-Wstringop-overflow) on inserting the range.
    for (const char c : text)
        out.push_back(std::uint8_t(c));
}

// The five bytes after the size are depth, colour type, compression 0, filter method 0 and the
// interlace method, where 1 is Adam7. The size goes in unchecked, which lets PngClaiming state one
// that its data doesn't back.
Bytes PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colour_type,
                bool interlaced) {
    Bytes ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.insert(ihdr.end(), {std::uint8_t(depth), std::uint8_t(colour_type), 0, 0,
                             std::uint8_t(interlaced ? 1 : 0)});
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(out, "IHDR", ihdr);
    return out;
}

// One row of `count` pixels of the shape's colour, as stored after the filter byte.
Bytes PngRow(const PngShape& shape, int count) {
    Bytes row;
    const Rgb c = shape.colour;
    for (int x = 0; x < count; ++x) {
        switch (shape.kind) {
            case PngKind::Rgb8:
                row.insert(row.end(), {c.r, c.g, c.b});
                break;
            case PngKind::Rgba16:
                // PNG samples of 16 bits are stored high byte first. Repeating the 8-bit value in
                // both bytes scales it exactly: 0x40 becomes 0x4040, which is 0x40 × 257.
                row.insert(row.end(), {c.r, c.r, c.g, c.g, c.b, c.b, shape.alpha, shape.alpha});
                break;
            case PngKind::Palette1:
                // One byte holds eight 1-bit pixels, so a byte is added only as each group begins:
                // 9 pixels add one at x = 0 and one at x = 8. Its zero bits all pick palette entry
                // 0, the shape's colour.
                if (x % 8 == 0)
                    row.push_back(0);
                break;
            case PngKind::Palette8:
                row.push_back(std::uint8_t(x % 2));  // index 1 is the transparent one
                break;
            case PngKind::GreyAlpha:
                // The grey level is the green component; red and blue play no part in this kind.
                row.insert(row.end(), {c.g, shape.alpha});
                break;
        }
    }
    return row;
}

// Deflates rows as they come into one IDAT payload.
class Deflater {
public:
    // The owner takes the stream only once deflateInit has succeeded, so deflateEnd isn't called
    // on a stream that was never set up.
    Deflater() {
        ok_ = deflateInit(&stream_, Z_BEST_SPEED) == Z_OK;
        if (ok_)
            owner_.reset(&stream_);
    }
    // Input may come in any number of calls, and exactly one final call with `last` set must close
    // the stream before out() is a complete payload. After a failure every later call returns
    // false too, so a caller may check just the final one.
    bool Add(const Bytes& bytes, bool last) {
        if (!ok_)
            return false;
        // zlib declares its input pointer non-const, but deflate only reads through it.
        stream_.next_in = const_cast<Bytef*>(bytes.data());
        stream_.avail_in = uInt(bytes.size());
        int status = Z_OK;
        // A completely filled chunk may mean that more output is waiting, so the loop goes round
        // again. On the last call it also runs until zlib reports the end of the stream, or the
        // checksum at its end could be missing.
        do {
            std::uint8_t chunk[1 << 15];
            stream_.next_out = chunk;
            stream_.avail_out = sizeof chunk;
            status = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is not treated as a failure: it only says there was nothing left to do,
            // as happens when the previous round filled the chunk exactly.
            if (status == Z_STREAM_ERROR)
                return ok_ = false;
            out_.insert(out_.end(), chunk, chunk + (sizeof chunk - stream_.avail_out));
        } while (stream_.avail_out == 0 || (last && status != Z_STREAM_END));
        return true;
    }
    const Bytes& out() const { return out_; }

private:
    z_stream stream_{};
    // Points at this object's own stream_, so a Deflater must stay where it was made. It is
    // declared after stream_ and so destroyed first, while the stream still exists.
    std::unique_ptr<z_stream, DeflateEnd> owner_;
    Bytes out_;
    bool ok_ = false;
};

// Adam7: the first row and column of each pass and their steps.
constexpr int kPassRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kPassColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

// Adds `rows` identical rows, each with its filter byte in front. A pass without rows or columns
// adds nothing at all, because PNG leaves out even the filter bytes of an empty pass.
void AddRows(Deflater& deflater, const PngShape& shape, int rows, int columns) {
    if (rows <= 0 || columns <= 0)
        return;
    Bytes row = {0};  // filter: none
    const Bytes pixels = PngRow(shape, columns);
    row.insert(row.end(), pixels.begin(), pixels.end());
    // The result can be ignored here because the Deflater remembers a failure, and the closing Add
    // in Png reports it.
    for (int y = 0; y < rows; ++y)
        deflater.Add(row, false);
}

}  // namespace

// Only the low 16 bits are kept; anything above them is dropped without a sign.
void Le16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void Le32(Bytes& out, std::uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// Most significant byte first, as PNG wants it: 0x01020304 is written as 01 02 03 04.
void Be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// Appends length, type, data and checksum. The type must be four characters, which is not checked.
// MNG uses the same chunk layout, so MngClaiming builds on this as well.
void PngChunk(Bytes& out, std::string_view type, const Bytes& data) {
    Be32(out, std::uint32_t(data.size()));
    // Taken after the length is written: the checksum covers the type and the data but not the
    // length.
    const std::size_t start = out.size();
    PutText(out, type);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A picture of one colour with a darker band across its middle third. Gives an empty result for a
// side below 1 or when the encoder fails.
Bytes Jpeg(int width, int height, Rgb colour, bool progressive, bool cmyk) {
    std::unique_ptr<void, TjDestroy> handle(tjInitCompress());
    if (!handle || width < 1 || height < 1)
        return {};
    const int channels = cmyk ? 4 : 3;
    Bytes pixels(std::size_t(width) * std::size_t(height) * std::size_t(channels));
    for (int y = 0; y < height; ++y) {
        // For a height of 9 the band is rows 3, 4 and 5.
        const bool band = y >= height / 3 && y < 2 * height / 3;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) *
                                      std::size_t(channels)];
            const auto shade = [band](std::uint8_t v) { return std::uint8_t(band ? v / 2 : v); };
            if (cmyk) {
                // TurboJPEG takes CMYK inverted, as Adobe stores it (255 is no ink), and
                // writes it as YCCK.
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
                // Only the black channel carries the band. As 255 is no ink, 128 lays on about
                // half black while the other three channels stay the same in every row.
                p[3] = band ? 128 : 255;
            } else {
                p[0] = shade(colour.r);
                p[1] = shade(colour.g);
                p[2] = shade(colour.b);
            }
        }
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    const int failed =
        tjCompress2(handle.get(), pixels.data(), width, 0, height, cmyk ? TJPF_CMYK : TJPF_RGB,
                    &raw, &size, cmyk ? TJSAMP_444 : TJSAMP_420, 90, flags);
    // Takes over the buffer TurboJPEG allocated before the result is checked, so it is freed on
    // the failure path too.
    std::unique_ptr<unsigned char, TjFree> owned(raw);
    if (failed != 0 || !raw)
        return {};
    return Bytes(raw, raw + size);
}

// Pseudo-random pixels that depend only on the seed, so a test gets the same picture each time.
// Noise compresses badly, which makes the file large for its dimensions.
Bytes NoiseJpeg(int width, int height, std::uint32_t seed) {
    std::unique_ptr<void, TjDestroy> handle(tjInitCompress());
    if (!handle || width < 1 || height < 1)
        return {};
    Bytes pixels(std::size_t(width) * std::size_t(height) * 3);
    // The multiplication is done in 64 bits and spreads nearby seeds far apart; adding 1 keeps
    // seed 0 from starting at state 0.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < pixels.size(); i += 8) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short cycles, so the better high bits are
        // folded into them.
        const std::uint64_t bits = state ^ (state >> 29);
        // One state gives eight bytes, and the second condition stops at the end of the buffer:
        // with 30 bytes the last round starts at 24 and writes six.
        for (std::size_t k = 0; k < 8 && i + k < pixels.size(); ++k)
            pixels[i + k] = std::uint8_t(bits >> (8 * k));
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle.get(), pixels.data(), width, 0, height, TJPF_RGB, &raw,
                                   &size, TJSAMP_420, 75, 0);
    std::unique_ptr<unsigned char, TjFree> owned(raw);
    if (failed != 0 || !raw)
        return {};
    return Bytes(raw, raw + size);
}

Bytes Png(const PngShape& shape) {
    // These defaults are 8-bit truecolour, which Rgb8 uses as they are; the other kinds change
    // only what differs.
    int depth = 8, colour_type = 2;
    switch (shape.kind) {
        case PngKind::Rgb8:
            break;
        case PngKind::Rgba16:
            depth = 16, colour_type = 6;
            break;
        case PngKind::Palette1:
            depth = 1, colour_type = 3;
            break;
        case PngKind::Palette8:
            colour_type = 3;
            break;
        case PngKind::GreyAlpha:
            colour_type = 4;
            break;
    }
    Bytes out = PngHeader(std::uint32_t(shape.width), std::uint32_t(shape.height), depth,
                          colour_type, shape.interlaced);
    if (colour_type == 3) {
        const Rgb c = shape.colour;
        // Two entries, the shape's colour and black. Palette1 uses only the first, while Palette8
        // alternates between them.
        PngChunk(out, "PLTE", {c.r, c.g, c.b, 0, 0, 0});
        // One alpha value for each entry: index 0 is opaque and index 1 fully transparent.
        if (shape.kind == PngKind::Palette8)
            PngChunk(out, "tRNS", {255, 0});
    }
    Deflater deflater;
    if (!shape.interlaced) {
        AddRows(deflater, shape, shape.height, shape.width);
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            // Rounds up the number of rows this pass takes. For a 5 × 5 image the third pass
            // starts at row 4 with step 8, so (5 - 4 + 7) / 8 = 1 row, and at column 0 with step
            // 4, so (5 + 3) / 4 = 2 columns. For a height of 3 the same pass gets 6 / 8 = 0 rows
            // and is skipped.
            const int rows =
                (shape.height - kPassRow[pass] + kPassRowStep[pass] - 1) / kPassRowStep[pass];
            const int columns = (shape.width - kPassColumn[pass] + kPassColumnStep[pass] - 1) /
                                kPassColumnStep[pass];
            // Pixels are counted within the pass, so the alternating indexes of Palette8 start
            // again in each pass and don't form the stripes of the plain layout.
            AddRows(deflater, shape, rows, columns);
        }
    }
    // An empty final call closes the stream and also brings to light a failure from any earlier
    // row.
    if (!deflater.Add({}, true))
        return {};
    PngChunk(out, "IDAT", deflater.out());
    PngChunk(out, "IEND", {});
    return out;
}

// Well-formed chunks with correct checksums, but pixel data for just one pixel whatever size the
// header states. A reader learns the claimed size at once and runs out of data only when it
// decodes.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes out = PngHeader(width, height, 8, 2, false);
    Deflater deflater;
    // A filter byte of 0, then one RGB pixel.
    deflater.Add({0, 1, 2, 3}, true);
    PngChunk(out, "IDAT", deflater.out());
    PngChunk(out, "IEND", {});
    return out;
}

// Frame f is filled with palette entry f, which holds its colour; frames past the 128th are left
// out. The sides are stored in 16 bits.
Bytes Gif(int width, int height, const std::vector<Rgb>& frames) {
    // Codes of 8 bits (7-bit pixels) and a clear code every 100 pixels keep the code width
    // fixed, so every pixel is one byte of literal code: no LZW table needed here.
    constexpr std::uint8_t kClear = 128, kEnd = 129;
    Bytes out;
    PutText(out, "GIF89a");
    Le16(out, std::uint16_t(width));
    Le16(out, std::uint16_t(height));
    // The top bit of 0xF6 announces the table, and its low three bits, 6, give the size as 2^(6 +
    // 1) = 128 entries.
    out.insert(out.end(), {0xF6, 0, 0});  // a global table of 128 colours
    for (std::size_t i = 0; i < 128; ++i) {
        const Rgb c = i < frames.size() ? frames[i] : Rgb{};
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    // The looping extension is written only for an animation. Its block of 3 bytes holds the id 1
    // and a repeat count of 0, which means forever.
    if (frames.size() > 1) {
        out.insert(out.end(), {0x21, 0xFF, 11});
        PutText(out, "NETSCAPE2.0");
        out.insert(out.end(), {3, 1, 0, 0, 0});
    }
    for (std::size_t f = 0; f < frames.size() && f < 128; ++f) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0});  // keep, 0.1 s
        out.push_back(0x2C);
        Le16(out, 0);
        Le16(out, 0);
        Le16(out, std::uint16_t(width));
        Le16(out, std::uint16_t(height));
        // No local colour table and no interlacing, then a minimum code size of 7. That makes the
        // first codes 8 bits wide and fixes the clear code at 128 and the end code at 129.
        out.insert(out.end(), {0, 7});
        Bytes codes;
        const std::int64_t count = std::int64_t(width) * height;
        // After a clear the decoder's next free code is 130, and the 100 pixels that follow add 99
        // entries at most, up to 228. The width would grow only at 256, so it stays at 8 bits.
        for (std::int64_t i = 0; i < count; ++i) {
            if (i % 100 == 0)
                codes.push_back(kClear);
            codes.push_back(std::uint8_t(f));
        }
        codes.push_back(kEnd);
        // Image data is cut into blocks of at most 255 bytes, each behind its length, and a zero
        // length ends it. 300 pixels make 300 + 3 clear codes + 1 end code = 304 bytes, in blocks
        // of 255 and 49.
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
            out.push_back(std::uint8_t(n));
            out.insert(out.end(), codes.begin() + std::ptrdiff_t(at),
                       codes.begin() + std::ptrdiff_t(at + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// The claimed size is that of the logical screen; the only frame is 1 × 1 and decodes normally.
Bytes GifClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes out;
    PutText(out, "GIF89a");
    Le16(out, width);
    Le16(out, height);
    // 0x81 announces a table of four colours: red, blue, black and white.
    out.insert(out.end(), {0x81, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255});
    out.push_back(0x2C);
    Le16(out, 0);
    Le16(out, 0);
    Le16(out, 1);
    Le16(out, 1);
    // The two data bytes hold three codes of 3 bits, lowest bits first: 4 (clear), 0 (a red pixel)
    // and 5 (end). After them come the end of the blocks and the file's trailer.
    out.insert(out.end(), {0, 2, 2, 0x44, 0x01, 0, 0x3B});
    return out;
}

// Writes one page for each colour. A false return can leave a partial file at the path.
bool WriteTiff(const std::filesystem::path& path, int width, int height,
               const std::vector<Rgb>& pages) {
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "w"));
    if (!tiff)
        return false;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        TIFF* t = tiff.get();
        // Each page is one pixel wider and taller than the one before, so pages can be told apart
        // by size: 100 × 80 is followed by 101 × 81.
        const auto w = std::uint32_t(width) + std::uint32_t(page);
        const auto h = std::uint32_t(height) + std::uint32_t(page);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
        if (pages.size() > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, std::uint16_t(page), std::uint16_t(pages.size()));
        }
        Bytes row;
        for (std::uint32_t x = 0; x < w; ++x)
            row.insert(row.end(), {pages[page].r, pages[page].g, pages[page].b});
        for (std::uint32_t y = 0; y < h; ++y)
            if (TIFFWriteScanline(t, row.data(), y, 0) < 0)
                return false;
        // Closes the current page; the tags set in the next round then belong to a new one.
        if (!TIFFWriteDirectory(t))
            return false;
    }
    return true;
}

// The encoding is lossy at quality 90, so a test should expect a decoded colour near the given
// one, not equal to it.
Bytes Webp(int width, int height, Rgb colour) {
    Bytes rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    std::uint8_t* raw = nullptr;
    const std::size_t size = WebPEncodeRGB(rgb.data(), width, height, width * 3, 90, &raw);
    std::unique_ptr<std::uint8_t, WebpFree> owned(raw);
    if (size == 0 || !raw)
        return {};
    return Bytes(raw, raw + size);
}

// Encodes losslessly, so frame colours can be compared exactly. Any failing step gives an empty
// result.
Bytes AnimatedWebp(int width, int height, const std::vector<Rgb>& frames) {
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return {};
    config.lossless = 1;
    std::unique_ptr<WebPAnimEncoder, AnimEncoderDelete> encoder(
        WebPAnimEncoderNew(width, height, &options));
    if (!encoder)
        return {};
    int timestamp = 0;
    for (const Rgb& c : frames) {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        WebpPicture picture;
        if (!picture.ok())
            return {};
        // Must be set before the import, which otherwise converts the pixels to YUV and loses the
        // exact colours.
        picture.get()->use_argb = 1;
        picture.get()->width = width;
        picture.get()->height = height;
        if (!WebPPictureImportRGBA(picture.get(), rgba.data(), width * 4) ||
            !WebPAnimEncoderAdd(encoder.get(), picture.get(), timestamp, &config))
            return {};
        timestamp += 100;
    }
    // An empty frame marks the end and gives the last real frame its duration: three frames start
    // at 0, 100 and 200 ms, and the end is at 300.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr))
        return {};
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        return {};
    Bytes out(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return out;
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here makes a failed write show in the result; left to the destructor, it would go
    // unnoticed. A file that could not be opened also gives false.
    return bool(out.flush());
}

}  // namespace samples

namespace samples {

namespace {

struct MuxDelete {
    void operator()(WebPMux* mux) const noexcept { WebPMuxDelete(mux); }
};

}  // namespace

// Appends the file header, the info header and any masks. The caller must then add exactly
// `palette` entries and `pixel_bytes` bytes of pixels, since the offsets written here already
// count on them.
void AppendBmpHeaders(Bytes& out, const BmpHeaders& headers) {
    // With a 40-byte header, compression 3 (bit fields) puts three colour masks behind the header;
    // longer headers hold the masks inside. In the first case the headers end at 14 + 40 + 12 =
    // 66.
    const bool masks_after = headers.size == 40 && headers.compression == 3;
    const std::uint32_t headers_end = 14 + headers.size + (masks_after ? 12 : 0);
    // The old 12-byte header goes with palette entries of three bytes, the later ones with four.
    const std::uint32_t palette_entry = headers.size == 12 ? 3 : 4;
    const std::uint32_t pixels_at = headers_end + headers.palette * palette_entry;
    const std::size_t start = out.size();
    out.push_back('B');
    out.push_back('M');
    Le32(out, pixels_at + headers.pixel_bytes);
    Le32(out, 0);
    Le32(out, pixels_at);
    Le32(out, headers.size);
    // Two's complement, as the file holds a signed size.
    const auto width = static_cast<std::uint32_t>(headers.width);
    const auto height = static_cast<std::uint32_t>(headers.height);
    // The short header has 16-bit sides and ends after the bit depth, so it needs neither the
    // fields below nor padding.
    if (headers.size == 12) {
        Le16(out, width);
        Le16(out, height);
        Le16(out, 1);
        Le16(out, headers.bits);
        return;
    }
    Le32(out, width);
    Le32(out, height);
    Le16(out, 1);
    Le16(out, headers.bits);
    Le32(out, headers.compression);
    Le32(out, headers.pixel_bytes);
    Le32(out, 2835);  // 72 dots an inch
    Le32(out, 2835);
    Le32(out, headers.palette);
    Le32(out, 0);
    // A longer header takes a fourth mask, for alpha, right after its first 40 bytes.
    if (headers.size > 40 || masks_after)
        for (std::size_t i = 0; i < (masks_after ? 3u : 4u); ++i)
            Le32(out, headers.masks[i]);
    // Fills the rest of a long header with zeros. At size 124 the fields and masks reach 14 + 40 +
    // 16 = 70 bytes, and the padding brings them to 138, where the palette or pixels start.
    out.resize(start + headers_end, 0);
}

// The compressed data ends the bitmap at once and sets no pixel, so the file stays the same length
// for any claimed size.
Bytes BmpRle8Claiming(std::int32_t width, std::int32_t height) {
    const Bytes data = {0, 1};  // end of bitmap
    Bytes b;
    AppendBmpHeaders(b, {.width = width,
                         .height = height,
                         .bits = 8,
                         .compression = 1,
                         .palette = 256,
                         .pixel_bytes = std::uint32_t(data.size())});
    // A grey ramp: entry 2 is stored as 02 02 02 00.
    for (std::uint32_t i = 0; i < 256; ++i)
        Le32(b, i * 0x010101u);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The canvas size is set apart from the frame, so a huge canvas can hold a tiny frame. Gives an
// empty result when encoding or any mux step fails.
Bytes AnimatedWebpOnCanvas(int canvas_w, int canvas_h, int frame_w, int frame_h) {
    // On a little-endian machine the bytes lie in memory as C0 40 20 FF, which the encoder reads
    // as blue, green, red and alpha.
    const std::vector<std::uint32_t> frame(std::size_t(frame_w) * std::size_t(frame_h),
                                           0xFF2040C0u);
    std::uint8_t* coded = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(
        reinterpret_cast<const std::uint8_t*>(frame.data()), frame_w, frame_h, frame_w * 4, &coded);
    if (size == 0)
        return {};
    std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
    WebPMuxFrameInfo info{};
    info.bitstream = {coded, size};
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND;
    const WebPMuxAnimParams params{0, 0};
    WebPData out{};
    Bytes bytes;
    // The last argument of the push makes the mux copy the frame, so `coded` is still ours to free
    // below. The steps stop at the first failure, which leaves `bytes` empty.
    if (mux && WebPMuxPushFrame(mux.get(), &info, 1) == WEBP_MUX_OK &&
        WebPMuxSetCanvasSize(mux.get(), canvas_w, canvas_h) == WEBP_MUX_OK &&
        WebPMuxSetAnimationParams(mux.get(), &params) == WEBP_MUX_OK &&
        WebPMuxAssemble(mux.get(), &out) == WEBP_MUX_OK)
        bytes.assign(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPFree(coded);
    return bytes;
}

// The claimed size stands only in the MNG header; the image inside is a single red pixel, and its
// chunks follow without a PNG signature of their own.
Bytes MngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (const std::uint32_t v : {width, height, 1u, 0u, 0u, 0u, 1u})
        Be32(header, v);
    PngChunk(b, "MHDR", header);
    Bytes ihdr;
    Be32(ihdr, 1);
    Be32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    PngChunk(b, "IHDR", ihdr);
    const std::uint8_t row[] = {0, 255, 0, 0};
    // compressBound gives the worst-case size, so the output is sure to fit; compress then sets
    // packed_size to the length really used.
    Bytes packed(compressBound(sizeof row));
    uLongf packed_size = uLongf(packed.size());
    compress(packed.data(), &packed_size, row, sizeof row);
    packed.resize(packed_size);
    PngChunk(b, "IDAT", packed);
    PngChunk(b, "IEND", {});
    PngChunk(b, "MEND", {});
    return b;
}

Bytes IconHolding(const Bytes& inside, int side) {
    return IconOf({{inside, side}});
}

// Lays out a 6-byte header, a 16-byte entry for each image, and then the data of all images in the
// same order.
Bytes IconOf(const std::vector<IconImage>& images) {
    Bytes b;
    Le16(b, 0);
    Le16(b, 1);
    Le16(b, std::uint32_t(images.size()));
    // The first image begins right after the entries. With two images that is 6 + 32 = 38, and if
    // the first holds 100 bytes the second starts at 138.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (const IconImage& image : images) {
        // A side has just one byte here, so 256 becomes 0, which is how the format writes 256.
        b.insert(b.end(), {std::uint8_t(image.side), std::uint8_t(image.side), 0, 0});
        Le16(b, 1);
        Le16(b, 32);
        Le32(b, std::uint32_t(image.data.size()));
        Le32(b, offset);
        offset += std::uint32_t(image.data.size());
    }
    for (const IconImage& image : images)
        b.insert(b.end(), image.data.begin(), image.data.end());
    return b;
}

bool WriteGreyTiffOneStrip(const std::filesystem::path& path, int width, int height,
                           std::uint8_t grey) {
    std::unique_ptr<TIFF, TiffClose> tiff(TIFFOpen(path.c_str(), "w"));
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // As many rows to a strip as the image has, so all of it is compressed as a single strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(height));
    const Bytes row(std::size_t(width), grey);
    for (int y = 0; y < height; ++y)
        if (TIFFWriteScanline(t, const_cast<std::uint8_t*>(row.data()), std::uint32_t(y), 0) < 0)
            return false;
    // The tags are written out when the handle closes on return, so the file is complete only
    // after that.
    return true;
}

// Puts an Exif segment holding nothing but the orientation into a finished JPEG. The value is not
// checked against the usual range of 1 to 8.
Bytes JpegWithOrientation(Bytes jpeg, int orientation) {
    // The length of 34 counts itself (2), the Exif mark (6) and a little-endian TIFF block of 26:
    // header 8, entry count 2, one entry 12 and the closing offset 4. The entry is tag 0x0112, a
    // single 16-bit value.
    const Bytes exif = {0xFF,
                        0xE1,
                        0,
                        34,
                        'E',
                        'x',
                        'i',
                        'f',
                        0,
                        0,
                        'I',
                        'I',
                        42,
                        0,
                        8,
                        0,
                        0,
                        0,
                        1,
                        0,
                        0x12,
                        0x01,
                        3,
                        0,
                        1,
                        0,
                        0,
                        0,
                        std::uint8_t(orientation),
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0};
    // The segment goes right behind the two-byte start marker. Input without anything after that
    // marker, such as the empty result of a failed encode, comes back unchanged.
    if (jpeg.size() > 2)
        jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

namespace {

// libjpeg's own encoder over `width` × `height` samples of `components` in `space`: `setup`
// changes its settings after the defaults, and `fill(y, row)` writes the samples of row y.
template <class Setup, class Fill>
Bytes CompressWithLibjpeg(int width, int height, int components, J_COLOR_SPACE space, Setup setup,
                          Fill fill) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created. The standard one ends
    // the process on a fatal error, so there is no failure result to check.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates one with malloc and enlarges it as needed,
    // which is why it is released with free below.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = space;
    // The defaults depend on the colour space set above and would overwrite changed settings, so
    // `setup` must run after them.
    jpeg_set_defaults(&c);
    setup(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * std::size_t(components));
    // jpeg_write_scanlines moves next_scanline on, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        fill(int(c.next_scanline), row.data());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The buffer and its size are final only once compression has finished.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace

// A flat grey progressive JPEG with the wanted number of scans, at most 2 + 63 + 63 = 128; asking
// for 200 gives 128. For one scan or fewer the script stays empty and the result is an ordinary
// sequential file.
Bytes GreyJpegOfScans(int side, int scans) {
    std::vector<jpeg_scan_info> script;
    if (scans > 1) {
        // The DC coefficient comes first without its lowest bit, and the next scan adds that bit.
        script.push_back({1, {0}, 0, 0, 0, 1});
        script.push_back({1, {0}, 0, 0, 1, 0});
        // Each AC coefficient gets a scan of its own, again without the lowest bit, and the second
        // loop refines them in the same order. Five scans are the two for DC and the first passes
        // of coefficients 1 to 3; 70 also include five refinements.
        for (int k = 1; k <= 63 && int(script.size()) < scans; ++k)
            script.push_back({1, {0}, k, k, 0, 1});
        for (int k = 1; k <= 63 && int(script.size()) < scans; ++k)
            script.push_back({1, {0}, k, k, 1, 0});
    }
    return CompressWithLibjpeg(
        side, side, 1, JCS_GRAYSCALE,
        [&script](jpeg_compress_struct& c) {
            if (!script.empty()) {
                c.scan_info = script.data();
                c.num_scans = int(script.size());
            }
        },
        [side](int, JSAMPLE* row) { std::fill_n(row, side, JSAMPLE(90)); });
}

// The factors apply to the luma component while both chroma components keep 1 × 1, so 2 and 2 give
// 4:2:0, and 1 and 1 give 4:4:4.
Bytes JpegWithRestarts(int width, int height, int h, int v, int restart_rows, int restart_mcus) {
    return CompressWithLibjpeg(
        width, height, 3, JCS_RGB,
        [&](jpeg_compress_struct& c) {
            c.comp_info[0].h_samp_factor = h;
            c.comp_info[0].v_samp_factor = v;
            // A positive number of rows wins: libjpeg then works out the interval from it and
            // ignores the count of MCUs.
            c.restart_in_rows = restart_rows;
            c.restart_interval = unsigned(restart_mcus);
        },
        [width, height](int y, JSAMPLE* row) {
            for (int x = 0; x < width; ++x) {
                // Red rises from left to right and green from top to bottom, while blue changes
                // from pixel to pixel.
                row[x * 3] = JSAMPLE(x * 255 / width);
                row[x * 3 + 1] = JSAMPLE(y * 255 / height);
                row[x * 3 + 2] = JSAMPLE((x ^ y) * 37);
            }
        });
}

// A grey TIFF of 16 × 16 tiles whose offsets all point at one JPEG stream, so each further tile
// costs only eight bytes of file. `across` must not be 0, and `tiles` should be a multiple of it.
Bytes TiffTilesSharingOneStream(const Bytes& stream, std::uint32_t across, std::uint32_t tiles) {
    Bytes b = {'I', 'I', 42, 0};
    // Must equal the number of entry calls below, as every later position is worked out from it.
    const std::uint32_t count = 10;
    const std::uint32_t ifd = 8;
    // The directory takes 2 + 120 + 4 bytes from position 8, so the offsets start at 134. With six
    // tiles the byte counts follow at 158 and the stream at 182.
    const std::uint32_t offsets_at = ifd + 2 + count * 12 + 4;
    const std::uint32_t counts_at = offsets_at + 4 * tiles;
    const std::uint32_t stream_at = counts_at + 4 * tiles;
    Le32(b, ifd);
    Le16(b, count);
    // A 16-bit value may be written as 32 bits here, because in little-endian order it still lands
    // in the first two bytes of the field. TIFF wants the entries in rising order of tag.
    const auto entry = [&b](std::uint16_t tag, std::uint16_t type, std::uint32_t n,
                            std::uint32_t value) {
        Le16(b, tag);
        Le16(b, type);
        Le32(b, n);
        Le32(b, value);
    };
    // Six tiles, three across, make an image 48 wide and 6 / 3 × 16 = 32 high.
    entry(256, 4, 1, across * 16);
    entry(257, 4, 1, tiles / across * 16);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, COMPRESSION_JPEG);
    entry(262, 3, 1, PHOTOMETRIC_MINISBLACK);
    entry(277, 3, 1, 1);
    entry(322, 3, 1, 16);
    entry(323, 3, 1, 16);
    entry(324, 4, tiles, offsets_at);
    entry(325, 4, tiles, counts_at);
    // No further directory follows.
    Le32(b, 0);
    for (std::uint32_t i = 0; i < tiles; ++i)
        Le32(b, stream_at);
    for (std::uint32_t i = 0; i < tiles; ++i)
        Le32(b, std::uint32_t(stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

}  // namespace samples
