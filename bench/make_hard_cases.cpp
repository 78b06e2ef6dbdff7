// Writes the files the hard-case benchmark drops: files that claim more than they hold,
// files whose decoding once cost far more than their pixels explain, and the largest
// legal pictures of the kinds that once held two copies of themselves. Usage:
// uzhimchik-bench-hard-cases FOLDER
#include <cstdio>
#include <filesystem>

#include "fuzz/sample_files.h"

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
    if (!all)
        std::fputs("some files could not be written\n", stderr);
    return all ? 0 : 1;
}
