/*
 * Looks up a GDI+ encoder's class id by MIME type. The search asks GDI+ how much room its encoder
 * list needs, fetches the list into one block, copies the records out and compares their MIME
 * types with the wanted one until the first match. Every type passes through the locale's
 * character set and into UTF-8 before it is compared.
 */
#include <climits>
#include <cwctype>
#include <memory>
#include <new>
#include <vector>

#include "imaging/save_bitmap_as.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/utf.h"

namespace SaveBitmapAs {

namespace {

// Compares by the current locale's lower case of each character, not byte by byte.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    const std::optional<std::u16string> wideA = kernel::Utf8ToUtf16(a);
    const std::optional<std::u16string> wideB = kernel::Utf8ToUtf16(b);
    // Text that is not valid UTF-8 has no wide form, so such a pair matches only when its bytes
    // are equal.
    if (!wideA || !wideB)
        return a == b;
    if (wideA->size() != wideB->size())
        return false;
    for (std::size_t i = 0; i < wideA->size(); ++i)
        if (std::towlower(wint_t((*wideA)[i])) != std::towlower(wint_t((*wideB)[i])))
            return false;
    return true;
}

bool FindEncoderIn(const std::string& mimeType, gdiplus::CLSID& clsid) {
    gdiplus::UINT count = 0;
    gdiplus::UINT size = 0;
    gdiplus::GdipGetImageEncodersSize(&count, &size);
    if (size == 0)
        return false;
    // The records are copied out of the block, so the block must hold them all.
    if (count > size / sizeof(gdiplus::ImageCodecInfo))
        return false;

    std::vector<gdiplus::ImageCodecInfo> records(count);  // zero-filled
    // operator new[] aligns for every fundamental type, so the block may hold records.
    auto block = std::make_unique<std::byte[]>(size);  // zero-filled
    gdiplus::GdipGetImageEncoders(count, size,
                                  reinterpret_cast<gdiplus::ImageCodecInfo*>(block.get()));
    kernel::RtlMoveMemory(records.data(), block.get(), count * sizeof(gdiplus::ImageCodecInfo));

    // GDI+ puts the texts in the same block behind the records, so MimeType points into block,
    // which must outlive this loop.
    for (const gdiplus::ImageCodecInfo& record : records) {
        if (SameTextIgnoringCase(WideToText(record.MimeType), mimeType)) {
            clsid = record.Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindEncoder(const std::string& mimeType, gdiplus::CLSID& clsid) {
    try {
        return FindEncoderIn(mimeType, clsid);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::string WideToText(const gdiplus::WCHAR* textPointer) {
    const int n = kernel::lstrlenW(textPointer);
    // Doubling a larger length would overflow int.
    if (n > INT_MAX / 2)
        return {};
    const int areaSize = 2 * n;
    try {
        std::string area(std::size_t(areaSize), '\0');
        kernel::WideCharToMultiByte(kernel::CP_ACP, 0, textPointer, -1, area.data(), areaSize, "0",
                                    nullptr);
        std::u16string work(std::size_t(areaSize), u'\0');
        kernel::MultiByteToWideChar(kernel::CP_ACP, 0, area.data(), areaSize, work.data(),
                                    areaSize);
        // The conversion covers the whole area, zeros included, so the text is cut at its first
        // zero: image/png has 9 units, gets an area of 18 and shrinks back to 9.
        work.resize(std::size_t(kernel::lstrlenW(work.c_str())));
        return kernel::Utf16ToUtf8(work).value_or(std::string());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace SaveBitmapAs
