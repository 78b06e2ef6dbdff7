#pragma once

#include <span>
#include <string_view>

#include "platform/codecs/codecs.h"
#include "platform/gdiplus/types.h"

namespace gdiplus {

// One encoder: everything its ImageCodecInfo record says, and the codec that writes it.
struct EncoderEntry {
    CLSID clsid;  // our own
    GUID formatId;
    std::u16string_view codecName;
    std::u16string_view formatDescription;
    std::u16string_view filenameExtension;
    std::u16string_view mimeType;
    // `sigCount` patterns of `sigSize` bytes each, one after the other.
    DWORD sigCount;
    DWORD sigSize;
    std::string_view sigPatterns;
    codecs::Format format;
};

// The encoders, in the order the list gives them: BMP, JPEG, GIF, TIFF, PNG.
std::span<const EncoderEntry> EncoderTable();

// The entry of a class id, or null.
const EncoderEntry* EncoderOf(const CLSID& clsid);

}  // namespace gdiplus
