/*
 * Keeps one decoded picture on a picture box and swaps its pixels while its stated width and
 * height stay. A picture at a reduced scale can drop its pixels and decode them again, or be
 * decoded at full size when a use needs more. Both go back to the kept bytes, and a second decode
 * must match the held size before its pixels are taken.
 */
#include "window/held_picture.h"

#include <utility>

#include "core/shrink_on_load.h"
#include "platform/kernel/idle_trim.h"

namespace window {

HeldPicture::~HeldPicture() {
    // The box shows pixels that picture_ owns, so it lets go of them before they are freed.
    if (picture_)
        box_.ForgetPicture();
}

core::Status HeldPicture::Hold(codecs::Picture picture, std::vector<std::uint8_t> bytes,
                               const codecs::DecodeOptions& options) {
    auto held = std::make_unique<codecs::Picture>(std::move(picture));
    if (core::Status shown = box_.ShowPicture(held->pixels, held->width, held->height); !shown)
        return shown;
    // The old picture is freed only here, once the box has taken the new one.
    picture_ = std::move(held);
    // A full-size picture never needs its file again.
    source_bytes_ = HoldsFullPixels() ? std::vector<std::uint8_t>() : std::move(bytes);
    source_options_ = options;
    released_ = false;
    kernel::TrimMemoryWhenIdle();
    return core::Status::Ok();
}

core::Box HeldPicture::Source() const {
    if (picture_)
        return {picture_->width, picture_->height};
    return {box_.InnerWidth(), box_.InnerHeight()};
}

// Needs a held picture. The bitmap object stays the same, so the box is only told that its pixels
// changed.
void HeldPicture::Replace(gdi::Bitmap pixels) {
    picture_->pixels = std::move(pixels);
    box_.PicturePixelsChanged();
}

// A second call finds the pixels already let go and answers true.
bool HeldPicture::ReleaseReducedPixels() {
    if (released_ || !picture_ || HoldsFullPixels() || source_bytes_.empty())
        return released_;
    // Made before anything is dropped, so a failure here leaves the pixels as they were.
    auto stand_in = gdi::Bitmap::Create(1, 1);
    if (!stand_in)
        return false;
    stand_in->Fill(box_.BackColor());
    Replace(std::move(stand_in.value()));
    released_ = true;
    return true;
}

core::Status HeldPicture::RestorePixels() {
    if (!released_)
        return core::Status::Ok();
    core::Result<codecs::Picture> decoded = codecs::DecodeMemory(source_bytes_, source_options_);
    if (!decoded)
        return decoded.error();
    if (decoded->width != picture_->width || decoded->height != picture_->height)
        return core::Fail(core::Failure::Changed,
                          "Рисунок при повторном чтении не совпал с прежним");
    released_ = false;
    Replace(std::move(decoded->pixels));
    if (HoldsFullPixels())
        source_bytes_ = std::vector<std::uint8_t>();
    return core::Status::Ok();
}

bool HeldPicture::HoldsFullPixels() const {
    // A 4000 × 3000 picture let go to 1 × 1 counts as not full, so EnsureFullPixels still decodes
    // it.
    return !picture_ || (picture_->pixels.width() == picture_->width &&
                         picture_->pixels.height() == picture_->height);
}

core::Status HeldPicture::EnsurePixelsFor(int width, int height, int margin) {
    if (HoldsFullPixels() ||
        core::shrink::PixelsServe({picture_->pixels.width(), picture_->pixels.height()},
                                  {width, height}, margin))
        return core::Status::Ok();
    return EnsureFullPixels();
}

core::Status HeldPicture::EnsureFullPixels() {
    if (HoldsFullPixels())
        return core::Status::Ok();
    if (source_bytes_.empty())
        return core::Fail(core::Failure::Changed, "Рисунок в полном размере недоступен");
    codecs::DecodeOptions full = source_options_;
    // Changed in a copy, so source_options_ still holds the options of the first decode.
    full.min_width = full.min_height = 0;
    core::Result<codecs::Picture> decoded = codecs::DecodeMemory(source_bytes_, full);
    if (!decoded)
        return decoded.error();
    if (decoded->width != picture_->width || decoded->height != picture_->height ||
        decoded->pixels.width() != picture_->width || decoded->pixels.height() != picture_->height)
        return core::Fail(core::Failure::Changed,
                          "Рисунок в полном размере не совпал с уменьшенным");
    Replace(std::move(decoded->pixels));
    // Assigning an empty vector gives the memory back, which clear() would not.
    source_bytes_ = std::vector<std::uint8_t>();
    released_ = false;
    return core::Status::Ok();
}

}  // namespace window
