/*
 * Turns a file name or bytes in memory into a picture, together with the options used to decode
 * it. Read, DecodeData and Cost all get their options from OptionsFor, so an estimate is made for
 * the same settings as the decode. Read and Cost begin with the same test for a local name.
 * Nothing is kept between calls, and a failure goes back to the caller as a result.
 */
#include "window/dropped_file.h"

#include "core/shrink_on_load.h"
#include "window/colours.h"
#include "window/flow.h"

namespace window::dropped {

namespace {

// Enough for the header of every format that DecodeCost reads, JPEG's EXIF block before
// its frame included.
constexpr std::size_t kHeadBytes = 256 * 1024;

codecs::DecodeOptions OptionsFor(std::span<const std::uint8_t> bytes, const DecodeFor& settings) {
    std::optional<core::Box> upright;
    // Without a reducible size `upright` stays empty, and DecodeMinimum has to choose without
    // knowing the picture's dimensions.
    if (const auto size = codecs::ReducibleSize(bytes))
        upright = core::Box{size->width, size->height};
    const core::shrink::Minimum minimum = core::shrink::DecodeMinimum(
        settings.output, settings.output_margin, upright, settings.screen_density);
    codecs::DecodeOptions options;
    options.background = colours::kLightCyan;
    // Transparency travels to the writers, which keep it or composite it over white.
    options.keep_alpha = true;
    options.min_width = minimum.width;
    options.min_height = minimum.height;
    // Overrides the minimum worked out above, so the output box and the screen density have no
    // effect on a file that is only read through.
    if (settings.read_through)
        options.min_width = options.min_height = 1;  // the smallest scale the decoder has
    return options;
}

}  // namespace

core::Result<Decoded> Read(const std::string& name, const DecodeFor& settings) {
    if (!flow::IsLocalName(name))
        return core::Fault(core::Failure::NotLocal);
    core::Result<std::vector<std::uint8_t>> bytes = codecs::ReadPictureFile(name);
    if (!bytes)
        return bytes.error();
    const codecs::DecodeOptions options = OptionsFor(bytes.value(), settings);
    core::Result<codecs::Picture> picture = codecs::DecodeMemory(bytes.value(), options);
    if (!picture)
        return picture.error();
    // The bytes are moved only now, after the options and the decode have both finished reading
    // them.
    return Decoded{std::move(picture.value()), std::move(bytes.value()), options};
}

core::Result<Decoded> DecodeData(std::vector<std::uint8_t> bytes, const DecodeFor& settings) {
    const codecs::DecodeOptions options = OptionsFor(bytes, settings);
    core::Result<codecs::Picture> picture = codecs::DecodeMemory(bytes, options);
    if (!picture)
        return picture.error();
    return Decoded{std::move(picture.value()), std::move(bytes), options};
}

std::optional<std::size_t> Cost(const std::string& name, const DecodeFor& settings) {
    // Zero means that Read will refuse the name before it reads anything. An empty result is
    // different: it says that the cost is unknown.
    if (!flow::IsLocalName(name))
        return 0;
    const std::optional<codecs::FileHead> head = codecs::ReadFileHead(name, kHeadBytes);
    if (!head)
        return 0;  // refused at once when read
    // At most 256 KiB of the file is in hand here, so its full size is passed separately.
    return codecs::DecodeCost(head->bytes, head->file_size, OptionsFor(head->bytes, settings));
}

}  // namespace window::dropped
