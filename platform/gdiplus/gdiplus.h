#pragma once

#include <string>

#include "core/output_formats.h"
#include "platform/codecs/codecs.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdiplus/types.h"
#include "platform/kernel/file_write.h"

// The GDI+ flat interface the imaging module uses. Every call but GdiplusStartup and
// GdiplusShutdown answers GdiplusNotInitialized while no start-up is in force.
namespace gdiplus {

// Starts the library for version 1; `output` may be null unless the background thread is
// suppressed. Each successful start gets its own token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
// Ends the start-up of `token`; an unknown token is ignored.
void GdiplusShutdown(ULONG_PTR token);

// The number of encoders and the bytes their description takes.
Status GdipGetImageEncodersSize(UINT* count, UINT* size);
// Writes `count` ImageCodecInfo records, followed by the texts and signatures they point
// to, into `block` of `size` bytes (both as GdipGetImageEncodersSize gave them). The list
// is BMP, JPEG, GIF, TIFF, PNG.
Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* block);

// An image over the pixels of a living bitmap, not a copy; the palette is ignored, as for
// every 32-bit bitmap. The caller owns the image until GdipDisposeImage.
Status GdipCreateBitmapFromHBITMAP(gdi::HBITMAP bitmap, void* palette, GpBitmap** out);

// Writes the image under `path` (UTF-8) in `format`, with the format's default settings,
// whole or not at all, by the rule of `publish` for a file of that name; answers with the
// whole outcome: the reason of a failure, or the identity of the file written.
kernel::FileWrite SaveImageToFile(GpImage* image, const std::string& path,
                                  core::PictureFormat format, const kernel::Publish& publish);

// SaveImageToFile's encoding alone, before the file's name is chosen: the file complete in
// the folder of `path`, which its Publish names; not ready on any failure.
codecs::EncodedFile EncodeImageUnnamed(GpImage* image, const std::string& path,
                                       core::PictureFormat format);

Status GdipDisposeImage(GpImage* image);

}  // namespace gdiplus
