/*
 * Gives the decoder tests a temporary folder, repeatable pictures, file and shell access, and
 * pixel comparison. The folder is made when a path is first asked for and removed with its
 * contents at normal program exit. A typical test draws a picture, saves or converts it under
 * PathFor, decodes it and measures the result with MaxDifference, after Over has flattened any
 * transparency.
 */
#include "fixtures.h"

#include <QImageWriter>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fixtures {

namespace fs = std::filesystem;

namespace {

// Owns the folder on disk. If it can't be created, `path` stays empty and the destructor removes
// nothing.
struct FolderOwner {
    fs::path path;
    FolderOwner() {
        // mkdtemp writes the chosen name over the X's, so it needs this modifiable string.
        std::string pattern = (fs::temp_directory_path() / "uzh-decode-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~FolderOwner() {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// The quotes keep spaces and other special characters in a path from being interpreted by the
// shell.
std::string Quote(const fs::path& path) {
    // Appended step by step: GCC 12 warns falsely (-Wrestrict) on "'" + string.
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// The search resumes after the inserted value, so a value that contains the key is not expanded
// again and the loop ends.
void Replace(std::string& text, const std::string& key, const std::string& value) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

}  // namespace

fs::path Folder() {
    static FolderOwner folder;
    return folder.path;
}

fs::path PathFor(const std::string& name) {
    return Folder() / name;
}

// Four different corner colours make a flip or a turn visible. With an odd size the extra column
// or row goes to the right or bottom: width 5 splits into 2 and 3.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixel(x, y,
                           !bottom ? (right ? qRgb(0, 200, 0) : qRgb(220, 0, 0))
                                   : (right ? qRgb(240, 240, 0) : qRgb(0, 0, 210)));
        }
    return image;
}

QImage Noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run. The shift drops the low bits, which
    // repeat soonest in such a generator, and leaves 24 bits of colour.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    return image;
}

QImage GreyNoise(int width, int height) {
    return Noise(width, height).convertToFormat(QImage::Format_Grayscale8);
}

// Waits for the command and counts exit status 0 as success; its output is discarded. Placeholders
// that the command lacks are simply not replaced.
bool Shell(std::string command, const fs::path& in, const fs::path& out, const fs::path& mid) {
    Replace(command, "{in}", Quote(in));
    Replace(command, "{out}", Quote(out));
    Replace(command, "{mid}", Quote(mid));
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool HasTool(const std::string& name) {
    // The shell looks the name up without running the tool.
    return Shell("command -v " + name);
}

bool Save(const QImage& image, const fs::path& path, const char* format, int quality) {
    QImageWriter writer(QString::fromStdString(path.string()), format);
    // A negative quality leaves the writer's own default in place.
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(image);
}

// A file that can't be opened gives an empty result, not an error.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The stream closes on return, so the data can be read back at once.
void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

QImage Over(const QImage& image, gdi::Pixel background) {
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(QColor(gdi::RedOf(background), gdi::GreenOf(background), gdi::BlueOf(background)));
    // ARGB32 holds colours not multiplied by alpha, as the blend below expects.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = straight.pixel(x, y);
            const double a = qAlpha(c) / 255.0;
            // Adding 0.5 rounds to the nearest value: alpha 128, colour 200 over 100 gives 150.2,
            // stored as 150.
            auto mix = [a](int fg, int bg) { return int(a * fg + (1 - a) * bg + 0.5); };
            result.setPixel(
                x, y,
                qRgb(mix(qRed(c), gdi::RedOf(background)), mix(qGreen(c), gdi::GreenOf(background)),
                     mix(qBlue(c), gdi::BlueOf(background))));
        }
    return result;
}

// Returns the largest difference in any colour channel, 0 to 255, ignoring alpha, or -1 when the
// sizes differ.
int MaxDifference(const gdi::Bitmap& decoded, const QImage& expected, int margin) {
    if (decoded.width() != expected.width() || decoded.height() != expected.height())
        return -1;
    const QImage rgb = expected.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        // A margin leaves out a cross through the centre, where the colours of Quadrants meet and
        // lossy coding smears them. With height 48 and margin 2, rows 23 to 25 are skipped.
        if (margin && std::abs(y - rgb.height() / 2) < margin)
            continue;
        for (int x = 0; x < rgb.width(); ++x) {
            if (margin && std::abs(x - rgb.width() / 2) < margin)
                continue;
            const gdi::Pixel got = decoded.row(y)[x];
            const QRgb want = rgb.pixel(x, y);
            worst = std::max({worst, std::abs(gdi::RedOf(got) - qRed(want)),
                              std::abs(gdi::GreenOf(got) - qGreen(want)),
                              std::abs(gdi::BlueOf(got) - qBlue(want))});
        }
    }
    return worst;
}

}  // namespace fixtures
