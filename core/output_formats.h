#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The five formats the program writes, one row each: everything the window, the writer,
// the decoder's reduction, the command line and the clipboard need to know of a format.
namespace core {

// A format as the encoders know it, in the order the encoder list gives them.
enum class PictureFormat : std::uint8_t { Bmp, Jpeg, Gif, Tiff, Png };

struct OutputFormat {
    PictureFormat format;
    // What FileExt holds and every written name ends with: a full stop and three capitals.
    std::string_view ending;
    std::string_view mime_type;
    // How many times larger than the output the pixels held for it stay (see
    // core/shrink_on_load.h): 1 where the format loses more in its own encoding.
    int output_margin;
    // The format's name on the command line: the ending's letters in lower case; and the
    // usual longer spelling also taken there, or empty.
    std::string_view name;
    std::string_view long_name;
};

inline constexpr int kFormatCount = 5;

// The output formats by format index, the order of the format pictures: BMP, GIF, JPG,
// PNG, TIF.
inline constexpr std::array<OutputFormat, kFormatCount> OutputFormats{{
    {PictureFormat::Bmp, ".BMP", "image/bmp", 2, "bmp", ""},
    {PictureFormat::Gif, ".GIF", "image/gif", 1, "gif", ""},
    {PictureFormat::Jpeg, ".JPG", "image/jpeg", 1, "jpg", "jpeg"},
    {PictureFormat::Png, ".PNG", "image/png", 2, "png", ""},
    {PictureFormat::Tiff, ".TIF", "image/tiff", 2, "tif", "tiff"},
}};

// The format chosen at start-up: JPG.
inline constexpr int kStartFormatIndex = 2;

// The row of a format.
const OutputFormat& RowOf(PictureFormat format);

// The row whose ending `ending` is, in any case of its ASCII letters; null for none.
const OutputFormat* FormatOfEnding(std::string_view ending);

// The row whose name or longer spelling `name` is, in any case of its ASCII letters; null
// for none.
const OutputFormat* FormatOfName(std::string_view name);

}  // namespace core
