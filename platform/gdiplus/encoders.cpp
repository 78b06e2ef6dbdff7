/*
 * Describes the encoders in one block of memory that the caller provides. The caller first asks
 * for the count and byte size, allocates, then passes both back unchanged to have the block
 * filled. One function computes the size for both calls, and a writer lays out texts and signature
 * bytes behind the records, so the two must count the same pieces. The records point into the
 * block, which must therefore outlive their use.
 */
#include <climits>
#include <cstring>

#include "core/output_formats.h"
#include "platform/gdiplus/encoder_table.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/started.h"

namespace gdiplus {

namespace {

// Counts the closing zero too: "BMP" takes 4 WCHARs.
std::size_t TextBytes(std::u16string_view text) {
    return (text.size() + 1) * sizeof(WCHAR);
}
// Each ASCII byte becomes a whole WCHAR in the block, so this is the size of the widened text.
std::size_t TextBytes(std::string_view ascii) {
    return (ascii.size() + 1) * sizeof(WCHAR);
}

std::string_view MimeTypeOf(const EncoderEntry& entry) {
    return core::RowOf(entry.format).mime_type;
}

// Records first (their alignment is the block's), then texts, then signature bytes.
std::size_t BlockBytes() {
    std::size_t bytes = EncoderTable().size() * sizeof(ImageCodecInfo);
    for (const EncoderEntry& entry : EncoderTable()) {
        bytes += TextBytes(entry.codecName) + TextBytes(entry.formatDescription) +
                 TextBytes(entry.filenameExtension) + TextBytes(MimeTypeOf(entry));
        // Twice any length is even, so the next entry's texts start at an even offset again, even
        // after patterns of odd total length.
        bytes += 2 * entry.sigPatterns.size();  // patterns and masks
    }
    return bytes;
}

// Hands out consecutive pieces of the caller's block.
class BlockWriter {
public:
    // The block must have room for everything BlockBytes counts; the writer itself does not know
    // where it ends.
    BlockWriter(void* block, std::size_t offset) : bytes_(static_cast<BYTE*>(block)), at_(offset) {}

    const WCHAR* Text(std::u16string_view text) {
        WCHAR* place = reinterpret_cast<WCHAR*>(bytes_ + at_);
        std::memcpy(place, text.data(), text.size() * sizeof(WCHAR));
        place[text.size()] = 0;
        at_ += TextBytes(text);
        return place;
    }
    // ASCII text, widened.
    const WCHAR* Text(std::string_view ascii) {
        WCHAR* place = reinterpret_cast<WCHAR*>(bytes_ + at_);
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended.
        for (std::size_t i = 0; i < ascii.size(); ++i)
            place[i] = WCHAR(static_cast<unsigned char>(ascii[i]));
        place[ascii.size()] = 0;
        at_ += TextBytes(ascii);
        return place;
    }
    const BYTE* Bytes(std::string_view data) {
        BYTE* place = bytes_ + at_;
        std::memcpy(place, data.data(), data.size());
        at_ += data.size();
        return place;
    }
    const BYTE* Filled(std::size_t size, BYTE value) {
        BYTE* place = bytes_ + at_;
        std::memset(place, value, size);
        at_ += size;
        return place;
    }

private:
    BYTE* bytes_;
    std::size_t at_;
};

}  // namespace

Status GdipGetImageEncodersSize(UINT* count, UINT* size) {
    if (!count || !size)
        return InvalidParameter;
    if (!Started())
        return GdiplusNotInitialized;
    static_assert(sizeof(ImageCodecInfo) * 5 < 4096);  // the block is far below UINT's range
    *count = UINT(EncoderTable().size());
    *size = UINT(BlockBytes());
    return Ok;
}

Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* block) {
    if (!block)
        return InvalidParameter;
    if (!Started())
        return GdiplusNotInitialized;
    // Both must match exactly: a larger block is refused too, and nothing is written before this
    // check.
    if (count != EncoderTable().size() || size != BlockBytes())
        return InvalidParameter;

    // With 8-byte pointers a record takes 104 bytes, so the texts start at offset 5 * 104 = 520.
    BlockWriter writer(block, count * sizeof(ImageCodecInfo));
    ImageCodecInfo* place = block;
    for (const EncoderEntry& entry : EncoderTable()) {
        ImageCodecInfo record{};
        record.Clsid = entry.clsid;
        record.FormatID = entry.formatId;
        record.CodecName = writer.Text(entry.codecName);
        record.DllName = nullptr;  // built in
        record.FormatDescription = writer.Text(entry.formatDescription);
        record.FilenameExtension = writer.Text(entry.filenameExtension);
        record.MimeType = writer.Text(MimeTypeOf(entry));
        record.Flags =
            ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
        record.Version = 1;
        record.SigCount = entry.sigCount;
        record.SigSize = entry.sigSize;
        record.SigPattern = writer.Bytes(entry.sigPatterns);
        // All bits set, so every bit of the patterns counts in a comparison.
        record.SigMask = writer.Filled(entry.sigPatterns.size(), 0xFF);
        std::memcpy(place++, &record, sizeof record);
    }
    return Ok;
}

}  // namespace gdiplus
