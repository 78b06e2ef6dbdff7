#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/result.h"
#include "core/tables.h"
#include "platform/codecs/codecs.h"
#include "platform/forms/picture_box.h"

namespace window {

// The picture that a drop, an open or a paste holds for the preview, the saves and the
// re-saves, shown on the holder box it is given. A picture decoded at a reduced scale keeps
// the bytes of its file and the options it was decoded with, so that a use that needs more
// pixels has them decoded from the same bytes; once it holds its own size the bytes go.
class HeldPicture {
public:
    // `box` shows the picture; it must outlive this.
    explicit HeldPicture(forms::PictureBox& box) : box_(box) {}
    ~HeldPicture();
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

    // Holds `picture`, decoded from the file `bytes` with `options`, in place of the one
    // held; the bytes are kept while its pixels are fewer than its size. A picture the box
    // cannot take is refused and the one held stays.
    core::Status Hold(codecs::Picture picture, std::vector<std::uint8_t> bytes = {},
                      const codecs::DecodeOptions& options = {});

    // The rectangle a drawing takes from the holder box: the picture's own size, so that
    // none of the box's background reaches a preview or an output; the box's inner area
    // while nothing is held.
    core::Box Source() const;

    // Makes sure the pixels serve a drawing of the whole picture into width × height: the
    // full size, or `margin` times that size (core::shrink::PixelsServe). Otherwise the
    // full size is decoded from the kept bytes; on failure the pixels stay as they were.
    core::Status EnsurePixelsFor(int width, int height, int margin);
    // Makes sure the pixels are the picture's own size, as a write of them needs.
    core::Status EnsureFullPixels();
    // Lets go of the pixels of a picture held at a reduced scale, which its kept file gives
    // again, so that the next picture decodes without both in memory; the picture keeps
    // its size and file. True when it did. RestorePixels decodes them again, the same
    // pixels from the same bytes and options, for a load that failed.
    bool ReleaseReducedPixels();
    core::Status RestorePixels();
    // Whether the pixels are the picture's own size (true with no picture).
    bool HoldsFullPixels() const;

private:
    // Puts decoded pixels of the held picture in place of those it has.
    void Replace(gdi::Bitmap pixels);

    forms::PictureBox& box_;
    // On the heap, so that the pixels the box shows stay where they are while a picture
    // that the box refuses is let go.
    std::unique_ptr<codecs::Picture> picture_;
    // The file the picture was decoded from, while its pixels are fewer than its size.
    std::vector<std::uint8_t> source_bytes_;
    codecs::DecodeOptions source_options_;
    // The pixels were let go and stand in as one pixel until restored or replaced.
    bool released_ = false;
};

}  // namespace window
