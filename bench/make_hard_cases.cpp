// Writes the files the hard-case benchmark drops: files that claim more than they hold,
// files whose decoding once cost far more than their pixels explain, and the largest
// legal pictures of the kinds that once held two copies of themselves. Usage:
// uzhimchik-bench-hard-cases FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/sample_files.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: uzhimchik-bench-hard-cases FOLDER\n", stderr);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    const samples::Rgb red{200, 30, 20};
    using samples::PngKind;
    const samples::Bytes largest_png = samples::Png({10000, 10000, PngKind::Palette1, false, red});
    const struct {
        const char* name;
        samples::Bytes bytes;
    } files[] = {
        {"claim-rle8-65535x1525.bmp", samples::BmpRle8Claiming(65535, 1525)},
        {"claim-canvas-10000x10000.webp", samples::AnimatedWebpOnCanvas(10000, 10000, 1, 1)},
        {"claim-65535x1525.mng", samples::MngClaiming(65535, 1525)},
        {"claim-screen-10000x10000.gif", samples::GifClaiming(10000, 10000)},
        {"tiles-sharing-99-scans.tif",
         samples::TiffTilesSharingOneStream(samples::GreyJpegOfScans(16, 99), 625, 390625)},
        {"tiles-baseline-100mp.tif",
         samples::TiffTilesSharingOneStream(samples::GreyJpegOfScans(16, 1), 625, 390625)},
        {"largest.png", largest_png},
        {"largest-in-icon.ico", samples::IconHolding(largest_png, 0)},
        {"largest-turned.jpg",
         samples::JpegWithOrientation(samples::Jpeg(10000, 10000, red, false, false), 6)},
        {"48mp-turned.jpg",
         samples::JpegWithOrientation(samples::Jpeg(8000, 6000, red, false, false), 6)},
    };
    bool all = true;
    for (const auto& file : files)
        all = samples::WriteBytes(folder / file.name, file.bytes) && all;
    all = samples::WriteGreyTiffOneStrip(folder / "largest-one-strip.tif", 10000, 10000, 90) && all;
    // Keep size written in every format streams a file as large as it gets.
    all =
        samples::WriteBytes(folder / "noise-10000x7500.jpg", samples::NoiseJpeg(10000, 7500, 7)) &&
        all;
    // Refused from its first bytes.
    {
        std::ofstream(folder / "zeros.jpg").put('\0');
        std::error_code error;
        fs::resize_file(folder / "zeros.jpg", 255u << 20, error);
        all = !error && all;
    }
    // A small JPEG behind 249 MB of application segments that nothing reads.
    {
        const samples::Bytes jpeg = samples::Jpeg(64, 48, red, false, false);
        std::ofstream out(folder / "padded-with-app15.jpg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.data()), 2);
        const std::string segment =
            std::string("\xFF\xEF\xFF\xFF", 4) + std::string(0xFFFF - 2, 'Z');
        for (int i = 0; i < (249 << 20) / 0xFFFF; ++i)
            out << segment;
        out.write(reinterpret_cast<const char*>(jpeg.data() + 2), std::streamsize(jpeg.size() - 2));
        all = bool(out) && all;
    }
    // 100 MP of plain bitmap digits without blanks.
    {
        std::ofstream out(folder / "plain-100mp.pbm", std::ios::binary);
        out << "P1\n10000 10000\n";
        const std::string row(10000, '1');
        for (int y = 0; y < 10000; ++y)
            out << row;
        all = bool(out) && all;
    }
    if (!all)
        std::fputs("some files could not be written\n", stderr);
    return all ? 0 : 1;
}
