/*
 * Looks up rows of the OutputFormats table by format, ending or name, scanning in table order.
 * Results point into that constant table, so callers never free them.
 */
#include "core/output_formats.h"

namespace core {

namespace {

char AsciiLower(char c) {
    // Bytes outside A to Z pass unchanged, whatever the locale.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

}  // namespace

const OutputFormat& RowOf(PictureFormat format) {
    for (const OutputFormat& row : OutputFormats)
        if (row.format == format)
            return row;
    return OutputFormats[kStartFormatIndex];  // not reached: every format has its row
}

const OutputFormat* FormatOfEnding(std::string_view ending) {
    for (const OutputFormat& row : OutputFormats)
        if (SameIgnoringAsciiCase(ending, row.ending))
            return &row;
    return nullptr;
}

const OutputFormat* FormatOfName(std::string_view name) {
    // Without this test an empty name would equal the empty long_name of the BMP row and select
    // BMP.
    if (name.empty())
        return nullptr;
    for (const OutputFormat& row : OutputFormats)
        if (SameIgnoringAsciiCase(name, row.name) || SameIgnoringAsciiCase(name, row.long_name))
            return &row;
    return nullptr;
}

}  // namespace core
