/*
 * Converts text between UTF-16 and a code page's character set through iconv. Both directions
 * check their arguments, turn a length of -1 into a count that includes the NUL, and open a
 * converter for the one call. Towards bytes the work goes one character at a time, so that each
 * failure can be replaced and counted; towards UTF-16 it goes in chunks gathered in a string
 * before anything reaches the caller's buffer.
 */
#include "platform/kernel/strings.h"

#include <langinfo.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/kernel/iconv_handle.h"

namespace kernel {

namespace {

// The byte order is named outright because plain "UTF-16" lets iconv write or expect a byte order
// mark.
constexpr const char* kNativeUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The character set behind a code page, or null for one we do not provide.
const char* CharsetOf(UINT codePage) {
    if (codePage == CP_ACP)
        return ::nl_langinfo(CODESET);  // of the thread's locale, so uselocale() counts
    if (codePage == CP_UTF8)
        return "UTF-8";
    return nullptr;
}

// Units of one character at the start of `wide`: a valid surrogate pair counts as one.
int CharacterUnits(const WCHAR* wide, int left) {
    // D83D DE00 counts as 2 units, while D83D before an ordinary letter counts as 1 and is left
    // for iconv to refuse.
    if (left >= 2 && wide[0] >= 0xD800 && wide[0] <= 0xDBFF && wide[1] >= 0xDC00 &&
        wide[1] <= 0xDFFF)
        return 2;
    return 1;
}

// Converts one character; answers its bytes in `out` or -1 when the set lacks it.
int ConvertCharacter(iconv_t converter, const WCHAR* wide, int units, char* out,
                     std::size_t outSize) {
    char* in = const_cast<char*>(reinterpret_cast<const char*>(wide));
    std::size_t inLeft = std::size_t(units) * sizeof(WCHAR);
    char* cursor = out;
    std::size_t outLeft = outSize;
    // After a failure the call with null pointers puts the converter back in its initial state, so
    // the next character starts afresh.
    if (::iconv(converter, &in, &inLeft, &cursor, &outLeft) == std::size_t(-1) || inLeft != 0) {
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
        return -1;
    }
    return int(cursor - out);
}

}  // namespace

int lstrlenW(const WCHAR* text) {
    if (!text)
        return 0;
    int length = 0;
    // The bound keeps the count from overflowing; the caller below treats INT_MAX as too long,
    // since adding the NUL would overflow.
    while (text[length] != 0 && length < INT_MAX)
        ++length;
    return length;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* wide, int length, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefault) {
    if (usedDefault)
        *usedDefault = 0;
    if (!wide || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out))
        return 0;
    if (codePage == CP_UTF8 && defaultChar)
        return 0;
    const char* charset = CharsetOf(codePage);
    if (!charset)
        return 0;
    if (length == -1) {
        const int units = lstrlenW(wide);
        if (units == INT_MAX)
            return 0;
        length = units + 1;
    }
    IconvHandle converter = OpenIconv(charset, kNativeUtf16);
    if (!converter)
        return 0;
    // These bytes are copied to the output as they are, without conversion, so defaultChar must
    // already be in the target character set.
    const std::string fallback = defaultChar           ? std::string(defaultChar)
                                 : codePage == CP_UTF8 ? std::string("\xEF\xBF\xBD")
                                                       : std::string("?");

    long long written = 0;
    char scratch[32];
    for (int at = 0; at < length;) {
        const int units = CharacterUnits(wide + at, length - at);
        int bytes = ConvertCharacter(converter.get(), wide + at, units, scratch, sizeof scratch);
        const char* source = scratch;
        if (bytes < 0) {
            if (usedDefault)
                *usedDefault = 1;
            bytes = int(fallback.size());
            source = fallback.data();
        }
        if (outSize > 0) {
            // With room for 4 bytes, two characters of 3 bytes each leave the first in the buffer
            // and answer 0.
            if (written + bytes > outSize)
                return 0;  // what fitted stays written, as whole characters
            std::memcpy(out + written, source, std::size_t(bytes));
        }
        written += bytes;
        // Guards the size query as well, where no buffer limit stops the count before it outgrows
        // an int.
        if (written > INT_MAX)
            return 0;
        at += units;
    }
    return int(written);
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, WCHAR* out,
                        int outSize) {
    if (!text || length == 0 || length < -1 || outSize < 0 || (outSize > 0 && !out))
        return 0;
    const char* charset = CharsetOf(codePage);
    if (!charset)
        return 0;
    if (length == -1) {
        const std::size_t bytes = std::strlen(text);
        if (bytes >= std::size_t(INT_MAX))
            return 0;
        length = int(bytes) + 1;
    }
    IconvHandle converter = OpenIconv(kNativeUtf16, charset);
    if (!converter)
        return 0;

    std::u16string result;
    char* in = const_cast<char*>(text);
    std::size_t inLeft = std::size_t(length);
    WCHAR chunk[256];
    while (inLeft > 0) {
        char* cursor = reinterpret_cast<char*>(chunk);
        std::size_t outLeft = sizeof chunk;
        const std::size_t done = ::iconv(converter.get(), &in, &inLeft, &cursor, &outLeft);
        // Read at once, because the append below may allocate and change errno.
        const int error = errno;
        result.append(chunk, std::size_t(reinterpret_cast<WCHAR*>(cursor) - chunk));
        // E2BIG only means the 256-unit chunk is full: in and inLeft already point past what was
        // converted, so the next round carries on from there.
        if (done != std::size_t(-1) || error == E2BIG)
            continue;
        // An invalid byte, or a character cut off at the end: one replacement, one byte on.
        result.push_back(u'\xFFFD');
        // In UTF-8 the bytes 41 FF 42 become "A", U+FFFD, "B": decoding resumes right after the
        // bad byte.
        ++in;
        --inLeft;
        ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
        if (result.size() > std::size_t(INT_MAX))
            return 0;
    }
    if (result.size() > std::size_t(INT_MAX))
        return 0;
    // Even a size query converts the whole text, so its answer counts the replacements too.
    if (outSize == 0)
        return int(result.size());
    // Unlike the other direction, a buffer that is too small is left untouched.
    if (result.size() > std::size_t(outSize))
        return 0;
    std::memcpy(out, result.data(), result.size() * sizeof(WCHAR));
    return int(result.size());
}

}  // namespace kernel
