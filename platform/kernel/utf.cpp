/*
 * Converts between UTF-8 and UTF-16 one code point at a time and gives up at the first ill-formed
 * place. DecodeUtf8 holds the UTF-8 checks and moves the caller's position past each sequence, so
 * IsUtf8 and Utf8ToUtf16 accept exactly the same texts. Utf16ToUtf8 checks surrogates itself, and
 * AppendUtf8 relies on that, encoding whatever point it is given. An empty text is valid and stays
 * empty.
 */
#include "platform/kernel/utf.h"

#include <cstdint>

namespace kernel {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the code point at `at`, advancing it; nothing for an ill-formed sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    // Needs `at` below text.size(), which both calling loops ensure; on failure `at` stays where
    // it was.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t extra = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // `smallest` is the least point that needs this length. C0 80 decodes to 0, below 0x80,
        // and is refused later as overlong.
        extra = 1, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, point = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Keeps the loop below inside the text: with E2 as the last byte, 1 <= 2 holds and the cut-off
    // sequence is refused.
    if (text.size() - at <= extra)
        return std::nullopt;
    for (std::size_t i = 1; i <= extra; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next))
            return std::nullopt;
        point = (point << 6) | (next & 0x3F);
    }
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    at += extra + 1;
    return point;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xC0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(char(0xE0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    }
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (!DecodeUtf8(text, at))
            return false;
    return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for the whole result: one to three bytes become one unit, four bytes become two.
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<char32_t> point = DecodeUtf8(text, at);
        if (!point)
            return std::nullopt;
        if (*point < 0x10000) {
            out.push_back(char16_t(*point));
        } else {
            // U+1F600 leaves the offset 0xF600: its upper bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            const char32_t offset = *point - 0x10000;
            out.push_back(char16_t(0xD800 + (offset >> 10)));
            out.push_back(char16_t(0xDC00 + (offset & 0x3FF)));
        }
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // A low surrogate met here has no high one before it, since the second half of a proper
        // pair is skipped below.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // The end is tested first, so a high surrogate as the last unit does not lead to a
            // read past the text.
            if (at + 1 == text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF)
                return std::nullopt;
            const char32_t point =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
            AppendUtf8(out, point);
            ++at;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace kernel
