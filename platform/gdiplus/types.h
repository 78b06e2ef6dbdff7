#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

// The records and codes of the GDI+ flat interface, in this platform's natural layout.
namespace gdiplus {

using kernel::WCHAR;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using BOOL = std::int32_t;
using ULONG_PTR = std::uintptr_t;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
static_assert(sizeof(CLSID) == 16);

// One codec; the text and signature pointers point into the block the list was written to.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

inline constexpr DWORD ImageCodecFlagsEncoder = 0x1;
inline constexpr DWORD ImageCodecFlagsSupportBitmap = 0x4;
inline constexpr DWORD ImageCodecFlagsBuiltin = 0x10000;

enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };
using DebugEventProc = void (*)(DebugEventLevel level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    DebugEventProc DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = 0;
    BOOL SuppressExternalCodecs = 0;
};

// Asked for only by callers that suppress the background thread.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// Opaque images: only the flat functions look inside; a bitmap is an image.
class GpImage {
public:
    GpImage(const GpImage&) = delete;
    GpImage& operator=(const GpImage&) = delete;

protected:
    GpImage() = default;
    ~GpImage() = default;
};
class GpBitmap : public GpImage {
protected:
    GpBitmap() = default;
    ~GpBitmap() = default;
};

}  // namespace gdiplus
