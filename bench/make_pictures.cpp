// Writes the pictures that bench/run-bench.sh drops: a photo-like 5472 × 3648 picture as a
// binary PPM, for cjpeg to make the JPEGs from, and a 6000 × 4000 one as PNG by our own
// encoder. Usage: uzhimchik-bench-pictures FOLDER; with --ppm WIDTH HEIGHT FILE, only a
// photo of that size as a PPM.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"

namespace {

// Soft colour fields, fine detail and grain, so that the codecs work as hard as on a photo.
gdi::Pixel PhotoPixel(int x, int y, int width, int height, std::uint32_t& noise) {
    const double u = double(x) / width, v = double(y) / height;
    // A linear congruential step: the unsigned product wraps modulo 2³², which is well defined.
    // The state is the caller's, so a pixel's grain depends on how many pixels were made before
    // it.
    noise = noise * 1664525u + 1013904223u;
    // The top four bits give 0 to 15, so grain runs from -8 to 7. The low bits of such a generator
    // repeat after short periods and would show as a pattern.
    const int grain = int(noise >> 28) - 8;
    const int detail = int(12 * std::sin(x * 0.37) * std::cos(y * 0.23));
    // With the present amplitudes the clamp has nothing to cut: red, the widest, stays between 120
    // - 90 - 12 - 8 = 10 and 120 + 90 + 12 + 7 = 229. It matters once an amplitude is raised.
    auto channel = [](double value) { return std::clamp(int(std::lround(value)), 0, 255); };
    return gdi::Rgb(channel(120 + 90 * std::sin(7.1 * u + 2.3 * v) + detail + grain),
                    channel(110 + 70 * std::cos(5.3 * v - 3.7 * u) + grain),
                    channel(100 + 80 * std::sin(4.9 * (u + v)) - detail));
}

core::Result<gdi::Bitmap> Photo(int width, int height) {
    auto bitmap = gdi::Bitmap::Create(width, height);
    if (!bitmap)
        return bitmap.error();
    // The fixed start and the row-by-row order make the picture the same on every run, so timings
    // stay comparable.
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap->row(y)[x] = PhotoPixel(x, y, width, height, noise);
    return bitmap;
}

bool WritePpm(const gdi::Bitmap& bitmap, const std::filesystem::path& path) {
    // Binary mode keeps a pixel byte equal to a newline from being expanded on Windows.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << bitmap.width() << ' ' << bitmap.height() << "\n255\n";
    // One row without alpha, three bytes a pixel: 5472 × 3 = 16416 bytes go out per write.
    std::vector<char> row(std::size_t(bitmap.width()) * 3);
    for (int y = 0; y < bitmap.height(); ++y) {
        const gdi::Pixel* in = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            row[std::size_t(x) * 3] = char(gdi::RedOf(in[x]));
            row[std::size_t(x) * 3 + 1] = char(gdi::GreenOf(in[x]));
            row[std::size_t(x) * 3 + 2] = char(gdi::BlueOf(in[x]));
        }
        out.write(row.data(), std::streamsize(row.size()));
    }
    // A failed open or write leaves the stream in a failed state that later writes do not clear,
    // so this one test covers them all. Flushing first brings out errors on bytes still buffered.
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    // One photo of any size as a PPM, for the larger and smaller JPEGs.
    if (argc == 5 && std::string(argv[1]) == "--ppm") {
        auto photo = Photo(std::atoi(argv[2]), std::atoi(argv[3]));
        if (!photo || !WritePpm(photo.value(), argv[4])) {
            std::fprintf(stderr, "cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fputs("usage: uzhimchik-bench-pictures FOLDER | --ppm WIDTH HEIGHT FILE\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto photo = Photo(5472, 3648);
    if (!photo || !WritePpm(photo.value(), folder / "photo-20mp.ppm")) {
        std::fputs("cannot write photo-20mp.ppm\n", stderr);
        return 1;
    }
    auto large = Photo(6000, 4000);
    if (!large) {
        std::fprintf(stderr, "%s\n", large.reason().c_str());
        return 1;
    }
    const std::string png = (folder / "photo-24mp.png").string();
    if (const kernel::FileWrite written = codecs::EncodeToFile(codecs::Format::Png, large->view(),
                                                               png, kernel::Publish::Replacing());
        !written.written()) {
        std::fprintf(stderr, "cannot write %s: %s\n", png.c_str(), written.reason.c_str());
        return 1;
    }
    return 0;
}
