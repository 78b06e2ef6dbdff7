#include "window/written_picture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecs/codecs.h"

namespace window {

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    core::Result<std::vector<std::uint8_t>> bytes = codecs::ReadFileBytes(path);
    return bytes ? std::move(bytes.value()) : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> PngBytes(const std::string& path) {
    const core::Result<codecs::Picture> picture = codecs::DecodeFile(path, {});
    if (!picture)
        return {};
    core::Result<std::vector<std::uint8_t>> png =
        codecs::EncodeToMemory(codecs::Format::Png, picture->pixels.view());
    return png ? std::move(png.value()) : std::vector<std::uint8_t>();
}

}  // namespace

forms::PictureBytes WrittenPictureBytes() {
    return {FileBytes, PngBytes};
}

}  // namespace window
