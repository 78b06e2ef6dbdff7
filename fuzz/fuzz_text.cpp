// The text readers: custom sizes and the ratio text, with both decimal separators.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/custom_size.h"
#include "core/fitting.h"
#include "core/limits.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The lowest bit of the first byte picks the separator, so one input format reaches both; the
    // remaining bytes are the text.
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Without a line break, both sides get the whole text: "640" is read as 640 by 640.
    const auto split = text.find('\n');
    const std::string_view width = text.substr(0, split);
    const std::string_view height = split == text.npos ? text : text.substr(split + 1);

    auto box = core::ReadCustomSize(width, height);
    if (box.ok()) {
        const auto& b = box.value();
        if (b.width < 1 || b.height < 1 || b.width > core::limits::kMaxCustomSide ||
            b.height > core::limits::kMaxCustomSide)
            std::abort();
        // The ratio's text must read back, with the same separator, to exactly the value it came
        // from, with no tolerance.
        auto ratio = core::AspectRatio(float(b.width), float(b.height), separator);
        if (!ratio.ok())
            std::abort();
        auto back = core::ReadRatioText(ratio->text, separator);
        if (!back.ok() || back.value() != ratio->value)
            std::abort();
        // The result is not checked; the call is there to run the fitting on accepted sizes.
        auto out = core::OutputFit(ratio->value, b.width, b.height, &core::RoundHalfEven);
        (void)out;
    }
    // The whole text again, line break included, now as a ratio.
    auto read = core::ReadRatioText(std::string(text), separator);
    // Infinities and NaN may be read without a fault, but are not passed on to the preview
    // fitting.
    if (read.ok() && std::isfinite(read.value())) {
        auto preview = core::PreviewFit(read.value(), &core::RoundHalfEven);
        (void)preview;
    }
    return 0;
}
