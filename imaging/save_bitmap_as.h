#pragma once

#include <cstdint>
#include <string>

#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdiplus/types.h"
#include "platform/kernel/file_write.h"

// The imaging module: starts and stops GDI+ for the program, finds encoders by MIME type
// and writes bitmaps to files whose ending picks the output format. Shows nothing; answers only.
namespace SaveBitmapAs {

// Starts GDI+ with `version`; a failure is not reported, and every later save fails.
void StartImaging(std::int32_t version);
// Shuts GDI+ down when the last start succeeded; otherwise does nothing.
void StopImaging();

// Fills `clsid` with the class id of the first encoder, in GDI+'s order, whose MIME type
// equals `mimeType` ignoring letter case; answers false and leaves `clsid` alone when none.
bool FindEncoder(const std::string& mimeType, gdiplus::CLSID& clsid);

// The UTF-16 text after a trip through the locale's character set and back, as UTF-8:
// a character the set lacks comes back as "0". Empty for null.
std::string WideToText(const gdiplus::WCHAR* textPointer);

// Writes the bitmap under `fileName` (UTF-8, relative to the current folder when relative)
// in the output format its last four characters name, in any case (".png", ".gif", ".jpg",
// ".tif" or ".bmp"), by the rule of `publish` for a file of that name. Answers with the
// whole outcome: the file written, the name found taken, or why it failed (an unknown
// ending, a bitmap that cannot be read, the encoder's or the system's reason).
kernel::FileWrite WriteBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName,
                                  const kernel::Publish& publish);

// WriteBitmapFile's encoding alone, before the file's name is chosen: the file complete in
// the folder of `fileName`, in the format its ending names; PublishBitmapFile names it.
// Not ready on any failure, which WriteBitmapFile would tell.
codecs::EncodedFile EncodeBitmapFile(gdi::HBITMAP hBitmap, const std::string& fileName);
// Gives the file EncodeBitmapFile wrote the name `fileName` in its folder, answering as
// WriteBitmapFile does.
kernel::FileWrite PublishBitmapFile(codecs::EncodedFile& file, const std::string& fileName,
                                    const kernel::Publish& publish);

}  // namespace SaveBitmapAs
