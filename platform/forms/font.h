#pragma once

namespace forms {

// A sans-serif face with Cyrillic at a fixed pixel size, so the layout does not depend on
// the screen's dots per inch.
struct Font {
    int pixel_size = 11;
    bool bold = false;
};

// 9.75 pt and 8.25 pt at 96 dots per inch.
inline constexpr Font kCaptionBold{13, true};
inline constexpr Font kCaptionRegular{13, false};
inline constexpr Font kFieldBold{11, true};
inline constexpr Font kDialogDefault{11, false};

}  // namespace forms
