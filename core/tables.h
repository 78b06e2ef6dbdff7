#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/output_formats.h"

namespace core {

// What a drop target writes.
enum class TargetKind { Custom, KeepSize, FixedBox };

// A target box in pixels.
struct Box {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

struct DropTarget {
    std::string_view caption;  // UTF-8, exact: the sign in the sizes is the Cyrillic х
    TargetKind kind;
    Box box;  // fixed boxes only; the custom box is read from its two texts
};

inline constexpr int kTargetCount = 12;

// The twelve drop targets, by index; row i is the box PicRaz(i) with its caption Label4(i).
extern const std::array<DropTarget, kTargetCount> DropTargets;

// The conversion state that the window owns.
struct ConverterState {
    std::uint8_t SizeIndex = 0;  // target of the last drop
    std::string_view FileExt;    // an ending of OutputFormats once start-up has run
};

}  // namespace core
