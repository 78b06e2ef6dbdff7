/*
 * Keeps the fixed table of five picture encoders and hands it out whole, in list order, or one
 * entry by its CLSID. The compiler checks each entry's signature bytes against its pattern count
 * and size. The table has static storage, so the span and pointers given out stay valid as long as
 * the program runs.
 */
#include "platform/gdiplus/encoder_table.h"

#include <array>

namespace gdiplus {

namespace {

using namespace std::string_view_literals;

// The sv suffix keeps a signature's full length: TIFF's holds zero bytes, and as a plain C string
// it would end after "II*", at 3 bytes instead of 8.
constexpr std::array<EncoderEntry, 5> kEncoders{{
    {{0x3a03cae6, 0x5b14, 0x4bb6, {0x81, 0x79, 0xa7, 0x74, 0x46, 0xf3, 0x42, 0x88}},
     {0xc84431ce, 0x424e, 0x4e5f, {0x86, 0xd9, 0x55, 0xf3, 0xd2, 0x23, 0x5d, 0x3a}},
     u"Ужимчик BMP",
     u"BMP",
     u"*.BMP;*.DIB",
     1,
     2,
     "BM"sv,
     core::PictureFormat::Bmp},
    {{0xf44a352a, 0xe56a, 0x4768, {0x88, 0x3b, 0x9d, 0x37, 0xa0, 0x2f, 0x6e, 0xb9}},
     {0x06cf4cff, 0xbdaf, 0x4968, {0x97, 0x8c, 0xe6, 0x52, 0xe5, 0x3e, 0x40, 0x87}},
     u"Ужимчик JPEG",
     u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF",
     1,
     2,
     "\xFF\xD8"sv,
     core::PictureFormat::Jpeg},
    {{0x4e845fc1, 0x7269, 0x4d1b, {0xa8, 0x19, 0x6a, 0xc5, 0x0d, 0x6e, 0x38, 0xd1}},
     {0xd996c152, 0x136b, 0x4325, {0x87, 0x08, 0x58, 0x68, 0xb9, 0x65, 0x61, 0x46}},
     u"Ужимчик GIF",
     u"GIF",
     u"*.GIF",
     2,
     6,
     "GIF87aGIF89a"sv,
     core::PictureFormat::Gif},
    {{0xb9ffb673, 0xeb99, 0x4026, {0x9a, 0x9e, 0x69, 0xc3, 0x8c, 0xd9, 0xf9, 0x10}},
     {0x19be90f7, 0x69a8, 0x4226, {0xa5, 0xc8, 0x62, 0xa4, 0x45, 0x2b, 0x67, 0x6b}},
     u"Ужимчик TIFF",
     u"TIFF",
     u"*.TIF;*.TIFF",
     2,
     4,
     "II*\0MM\0*"sv,
     core::PictureFormat::Tiff},
    {{0x0751bdc2, 0x44f7, 0x45d9, {0xbc, 0xa5, 0x1e, 0x23, 0x7d, 0x5b, 0x6d, 0x11}},
     {0x3fd9b52b, 0x1e86, 0x42e4, {0x9e, 0x4c, 0x07, 0x7e, 0x4c, 0xe4, 0xa4, 0x38}},
     u"Ужимчик PNG",
     u"PNG",
     u"*.PNG",
     1,
     8,
     "\x89PNG\r\n\x1A\n"sv,
     core::PictureFormat::Png},
}};

// GIF, for one, needs 2 * 6 = 12 bytes; a byte too many or too few stops the build.
constexpr bool SignaturesFit() {
    for (const EncoderEntry& entry : kEncoders)
        if (entry.sigPatterns.size() != std::size_t(entry.sigCount) * entry.sigSize)
            return false;
    return true;
}
static_assert(SignaturesFit());

}  // namespace

std::span<const EncoderEntry> EncoderTable() {
    return kEncoders;
}

// Null for a CLSID outside the table; otherwise a pointer into it, not to be freed.
const EncoderEntry* EncoderOf(const CLSID& clsid) {
    for (const EncoderEntry& entry : kEncoders)
        if (entry.clsid == clsid)
            return &entry;
    return nullptr;
}

}  // namespace gdiplus
