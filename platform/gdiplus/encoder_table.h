#pragma once

#include <span>
#include <string_view>

#include "core/output_formats.h"
#include "platform/gdiplus/types.h"

namespace gdiplus {

// One encoder: everything its ImageCodecInfo record says but the MIME type, which is its
// format's (core/output_formats.h), and the format it writes.
struct EncoderEntry {
    CLSID clsid;  // our own
    GUID formatId;
    std::u16string_view codecName;
    std::u16string_view formatDescription;
    std::u16string_view filenameExtension;
    // `sigCount` patterns of `sigSize` bytes each, one after the other.
    DWORD sigCount;
    DWORD sigSize;
    std::string_view sigPatterns;
    core::PictureFormat format;
};

// The encoders, in the order the list gives them: BMP, JPEG, GIF, TIFF, PNG.
std::span<const EncoderEntry> EncoderTable();

}  // namespace gdiplus
