// Writes the seed corpora of the fuzz targets: small pictures made by our own encoders and
// by Qt, and a few texts. Usage: make_seeds OUTPUT_FOLDER
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"
#include "tests/support/sample_files.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps each byte as given, and an existing file is emptied first, so a second run
// over the same folder replaces its seeds instead of adding to them. The folder must exist
// already, since std::ofstream does not create one.
void WriteSeed(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// Red grows from left to right and green from top to bottom, while blue flips between 0 and 255 in
// squares of four pixels. At width 17 the last column gets red 16 * 255 / 17 = 240, and the 1x1
// picture is plain black. Both sides must be above 0 for the pixel loops to do anything.
gdi::Bitmap Pattern(int width, int height) {
    auto bitmap = gdi::Bitmap::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->row(y)[x] =
                gdi::Rgb(x * 255 / width, y * 255 / height, (x / 4 + y / 4) % 2 * 255);
    return std::move(bitmap).value();
}

// Names the file after the format, so "ico" gives "qt.ico". When Qt has no writer for the format
// or the write fails, no file appears and the run goes on.
void QtSeed(const fs::path& folder, const char* format, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImageWriter needs a device open for writing. QBuffer stores straight into `bytes`, so the
    // array is complete as soon as write() returns.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (writer.write(image))
        WriteSeed(folder / (std::string("qt.") + format), bytes.constData(),
                  std::size_t(bytes.size()));
}

// The variants our own encoders never write: progressive and CMYK JPEG, 16-bit, palette,
// grey+alpha and interlaced PNG, animations, several pages, WebP.
void FormatVariantSeeds(const fs::path& folder) {
    const samples::Rgb red{200, 30, 20}, blue{20, 40, 220};
    // An empty result leaves no file behind, so a sample that could not be made does not turn into
    // a zero-byte seed. The two TIFF calls below take a path and write their files themselves, so
    // they bypass this check.
    const auto seed = [&folder](const std::string& name, const samples::Bytes& bytes) {
        if (!bytes.empty())
            samples::WriteBytes(folder / name, bytes);
    };
    seed("progressive.jpg", samples::Jpeg(33, 17, red, true, false));
    seed("cmyk.jpg", samples::Jpeg(16, 16, red, false, true));
    seed("cmyk-progressive.jpg", samples::Jpeg(9, 20, blue, true, true));
    // Restart markers, which the decoder cuts into bands.
    seed("restart-420.jpg", samples::JpegWithRestarts(72, 64, 2, 2, 1));
    seed("restart-422.jpg", samples::JpegWithRestarts(40, 40, 2, 1, 1));
    seed("restart-444-every-3.jpg", samples::JpegWithRestarts(40, 48, 1, 1, 0, 3));
    using samples::PngKind;
    // The first element spells out std::pair because the list's type is deduced from it; the
    // braced ones after it are converted to that type. Four kinds, each plain and interlaced, give
    // eight files, such as "palette8.png" and "palette8-interlaced.png".
    for (const auto& [kind, name] : {std::pair{PngKind::Rgba16, "rgba16"},
                                     {PngKind::Palette1, "palette1"},
                                     {PngKind::Palette8, "palette8"},
                                     {PngKind::GreyAlpha, "grey-alpha"}}) {
        for (const bool interlaced : {false, true}) {
            // Neither 13 nor 11 is a multiple of 8, the block size of PNG interlacing, so the
            // interlaced files also have incomplete blocks at the right and bottom edges.
            const samples::PngShape shape{13, 11, kind, interlaced, blue, 100};
            seed(std::string(name) + (interlaced ? "-interlaced" : "") + ".png",
                 samples::Png(shape));
        }
    }
    seed("animated.gif", samples::Gif(12, 9, {red, blue, red}));
    seed("still.gif", samples::Gif(5, 3, {blue}));
    samples::WriteTiff(folder / "pages.tif", 10, 8, {red, blue});
    seed("still.webp", samples::Webp(14, 10, red));
    seed("animated.webp", samples::AnimatedWebp(8, 6, {red, blue}));
    // Files that claim more than they hold, and the containers around other formats.
    seed("claim-rle8.bmp", samples::BmpRle8Claiming(300, 200));
    seed("small-frame.webp", samples::AnimatedWebpOnCanvas(64, 48, 3, 2));
    seed("claim.mng", samples::MngClaiming(300, 200));
    seed("png-in.ico",
         samples::IconHolding(samples::Png({20, 20, PngKind::Rgba16, false, blue, 90}), 20));
    samples::WriteGreyTiffOneStrip(folder / "one-strip.tif", 40, 30, 90);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    // Qt finds its image format plugins through the application object, so it has to exist before
    // QtSeed runs.
    QGuiApplication app(argc, argv);
    const fs::path root = argv[1];
    // The folders come first because the writers below do not create them. One that already exists
    // is fine, while a failure to create one throws and ends the run.
    for (const char* target : {"decode", "encode", "stretch", "text"})
        fs::create_directories(root / target);

    const struct {
        codecs::Format format;
        const char* ending;
    } formats[] = {{codecs::Format::Bmp, "bmp"},
                   {codecs::Format::Jpeg, "jpg"},
                   {codecs::Format::Gif, "gif"},
                   {codecs::Format::Tiff, "tif"},
                   {codecs::Format::Png, "png"}};
    // Three sizes by five formats give up to fifteen files, named like "17x9.png". A format that
    // fails to encode is skipped for that size alone.
    for (const auto& [width, height] : {std::pair{1, 1}, {17, 9}, {40, 30}}) {
        const gdi::Bitmap bitmap = Pattern(width, height);
        for (const auto& f : formats) {
            auto bytes = codecs::EncodeToMemory(f.format, bitmap.view());
            if (!bytes.ok())
                continue;
            const auto name = std::to_string(width) + "x" + std::to_string(height) + "." + f.ending;
            WriteSeed(root / "decode" / name, bytes->data(), bytes->size());
        }
    }
    FormatVariantSeeds(root / "decode");
    QImage argb(12, 10, QImage::Format_ARGB32);
    argb.fill(QColor(200, 40, 10, 128));
    for (const char* format : {"ico", "ppm", "pgm", "pbm", "xpm", "png", "bmp"})
        QtSeed(root / "decode", format, argb);

    const std::uint8_t encode_seed[] = {0, 31, 0, 17, 2, 10, 200, 30, 90, 250, 1};
    for (int format = 0; format < 5; ++format) {
        std::vector<std::uint8_t> seed(std::begin(encode_seed), std::end(encode_seed));
        // The five files differ in this byte alone, which runs from 0 to 4; the value the array
        // holds there is just a placeholder.
        seed[4] = std::uint8_t(format);
        WriteSeed(root / "encode" / ("seed" + std::to_string(format)), seed.data(), seed.size());
    }
    const std::uint8_t stretch_seed[] = {0, 200, 0, 150, 0, 80, 0, 60, 0, 1, 0, 4,   0, 0,
                                         0, 0,   0, 80,  0, 60, 0, 0,  0, 0, 0, 200, 0, 150};
    // sizeof serves as the length because the elements are single bytes: 28 in all.
    WriteSeed(root / "stretch" / "shrink", stretch_seed, sizeof stretch_seed);
    for (const char* text : {".100\n100", ",100,5\n99", ".abc\n-5", ".1e10\n0", ",1,331606"}) {
        std::string name = "t";
        // The text is converted to std::string, so its characters are hashed and not its address.
        // The remainder keeps the name short, from "t0" to "t999".
        name += std::to_string(std::hash<std::string>{}(text) % 1000);
        // The length leaves out the terminating zero, so ".100\n100" becomes a file of 8 bytes.
        WriteSeed(root / "text" / name, text, std::char_traits<char>::length(text));
    }
    return 0;
}
