#pragma once

#include <charconv>
#include <optional>
#include <string_view>

#include "core/tables.h"

namespace test_support {

// "800 х 600" read back as the box it names; nothing for any other text. The sign between
// the sides is the Cyrillic х (D1 85 in UTF-8), which a Latin x or a lost blank does not
// pass for.
inline std::optional<core::Box> BoxNamedBy(std::string_view caption) {
    constexpr std::string_view kSign = " \xD1\x85 ";
    const std::size_t sign = caption.find(kSign);
    if (sign == std::string_view::npos)
        return std::nullopt;
    const std::string_view width = caption.substr(0, sign);
    const std::string_view height = caption.substr(sign + kSign.size());
    core::Box box;
    const auto [w_end, w_error] = std::from_chars(width.begin(), width.end(), box.width);
    const auto [h_end, h_error] = std::from_chars(height.begin(), height.end(), box.height);
    if (w_error != std::errc() || w_end != width.end() || h_error != std::errc() ||
        h_end != height.end())
        return std::nullopt;
    return box;
}

}  // namespace test_support
