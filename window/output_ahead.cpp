#include "window/output_ahead.h"

#include <algorithm>
#include <utility>

#include "core/shrink_on_load.h"
#include "imaging/save_bitmap_as.h"
#include "platform/gdi/device_context.h"
#include "window/flow.h"

namespace window::ahead {

namespace {

// The name a file of the dated folder bears in no listing: its temporary's, on file
// systems that cannot write a file without a name.
constexpr const char* kUnnamed = "/uzhimchik";

// The encoders' rows, bands and buffers beside the pixels they read.
constexpr std::size_t kEncoderBytes = std::size_t(8) << 20;

}  // namespace

std::optional<MadeOutput> MakeOutput(codecs::Picture& picture, const OutputFor& output) {
    MadeOutput made;
    made.output = output;
    made.source = {picture.pixels.width(), picture.pixels.height()};
    const bool full = made.source.width == picture.width && made.source.height == picture.height;
    const std::string unnamed = output.folder + kUnnamed + output.ending;
    if (!output.box) {
        if (!full)
            return std::nullopt;
        made.file = SaveBitmapAs::EncodeBitmapFile(picture.pixels.handle(), unnamed);
        return made;
    }
    const core::Result<core::Box> fit =
        flow::CanvasFit({picture.width, picture.height}, output.box->width, output.box->height,
                        output.decimal_separator);
    if (!fit || (!full && !core::shrink::PixelsServe(made.source, fit.value(), output.margin)))
        return std::nullopt;
    core::Result<gdi::Bitmap> canvas = gdi::Bitmap::Create(fit->width, fit->height);
    if (!canvas)
        return std::nullopt;
    canvas->Fill(output.canvas);
    gdi::DeviceContext from(&picture.pixels);
    if (!full)
        from.SetLogicalSize(picture.width, picture.height);
    gdi::DeviceContext to(&canvas.value());
    to.set_stretch_mode(gdi::HALFTONE);
    if (!gdi::StretchBlt(&to, 0, 0, fit->width, fit->height, &from, 0, 0, picture.width,
                         picture.height, gdi::SRCCOPY))
        return std::nullopt;
    made.file = SaveBitmapAs::EncodeBitmapFile(canvas->handle(), unnamed);
    made.drawing = std::move(canvas.value());
    return made;
}

std::size_t OutputCost(const OutputFor& output, std::size_t decode_cost) {
    if (!output.box)
        return decode_cost / 2 + kEncoderBytes;
    // A landscape picture is as wide as the box and no higher than that, a portrait one as
    // high as the box and no wider.
    const std::size_t side = std::size_t(std::max(output.box->width, output.box->height));
    return side * side * sizeof(gdi::Pixel) + kEncoderBytes;
}

}  // namespace window::ahead
