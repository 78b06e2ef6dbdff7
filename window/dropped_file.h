#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/tables.h"
#include "platform/codecs/codecs.h"

// A dropped file read and decoded for the holder. Needs no control, so it runs off the
// window's thread, and for the files of a drop ahead of their turn.
namespace window::dropped {

// What a drop decodes its files for; the same for each file of the drop.
struct DecodeFor {
    std::optional<core::Box> output;  // the box of the output about to be written
    int output_margin = 1;
    double screen_density = 1;  // of the screen the preview is on
    bool read_through = false;  // only read through, at the smallest scale
    friend bool operator==(const DecodeFor&, const DecodeFor&) = default;
};

// A dropped file as decoded for the holder, with the bytes that a reduced scale keeps.
struct Decoded {
    codecs::Picture picture;
    std::vector<std::uint8_t> bytes;
    codecs::DecodeOptions options;
};

// Reads and decodes the dropped file `name`; a failure is the reader's own, which the
// window tells with the file's name.
core::Result<Decoded> Read(const std::string& name, const DecodeFor& settings);

// Decodes the bytes of a picture that came without a file.
core::Result<Decoded> DecodeData(std::vector<std::uint8_t> bytes, const DecodeFor& settings);

// The most memory Read takes for `name`, from its header alone; nothing when the header
// does not tell.
std::optional<std::size_t> Cost(const std::string& name, const DecodeFor& settings);

}  // namespace window::dropped
