#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codecs/codecs.h"

// Pictures and files that the decoding tests make for themselves at run time.
namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A folder for this test program's files, removed when the program ends.
std::filesystem::path Folder();
std::filesystem::path PathFor(const std::string& name);

// Four solid quadrants (red, green / blue, yellow), which survive lossy codecs and show
// any turn or mirror.
QImage Quadrants(int width, int height);
// Every pixel different from its neighbours, for formats that must be exact.
QImage Noise(int width, int height);
QImage GreyNoise(int width, int height);

// `command` run through the shell with {in} and {out} (and {mid}) replaced by quoted paths;
// true when it exits with 0.
bool Shell(std::string command, const std::filesystem::path& in = {},
           const std::filesystem::path& out = {}, const std::filesystem::path& mid = {});
bool HasTool(const std::string& name);

bool Save(const QImage& image, const std::filesystem::path& path, const char* format,
          int quality = -1);
Bytes ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);

// The picture as Qt would show it over `background`.
QImage Over(const QImage& image, gdi::Pixel background);

// The largest difference of one colour channel between the two pictures, leaving out
// pixels nearer than `margin` to the middle lines (where lossy codecs blur the quadrants'
// edges); -1 when the sizes differ.
int MaxDifference(const gdi::Bitmap& decoded, const QImage& expected, int margin = 0);

}  // namespace fixtures
