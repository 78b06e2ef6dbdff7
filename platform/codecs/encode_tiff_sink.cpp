/*
 * Gives libtiff a file to write that is not on disk: its client callbacks work on a TiffSink,
 * which holds either a growing byte vector or a pointer to a writer's Sink. OpenTiffSink loads the
 * library, hooks up the callbacks and the message handlers, and returns the handle. From then on
 * libtiff seeks and writes through the shared position, and a failure is left in the sink's flags
 * or error text for the caller to read after a call fails. The sink has to outlive the handle,
 * because closing can still write.
 */
#include "platform/codecs/encode_tiff_sink.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/codecs/tiff_library.h"

namespace codecs::encode {

namespace {

// The handle is the address OpenTiffSink passed in; KeepError gets the same address as its user
// data.
TiffSink& SinkOf(thandle_t handle) {
    return *static_cast<TiffSink*>(handle);
}

std::uint64_t SizeOf(const TiffSink& sink) {
    return sink.out != nullptr ? sink.out->size() : sink.bytes.size();
}

// Writes at the position into the sink: over bytes already put, after them, or past them
// with the gap filled by zeros (libtiff aligns what it appends to even offsets).
bool WriteToSink(TiffSink& sink, const std::uint8_t* data, std::size_t size) {
    Sink& out = *sink.out;
    const std::uint64_t end = out.size();
    std::span<const std::uint8_t> bytes(data, size);
    // With 100 bytes put, a write of 10 at position 96 overwrites the last 4 here and leaves 6 to
    // append.
    if (sink.position < end) {
        const std::size_t over = std::size_t(std::min<std::uint64_t>(end - sink.position, size));
        if (!out.PutAt(sink.position, bytes.first(over)))
            return false;
        bytes = bytes.subspan(over);
    }
    // The gap is zero unless a seek went past the end: position 101 with 100 bytes put adds one
    // zero byte.
    for (std::uint64_t gap = sink.position > end ? sink.position - end : 0; gap > 0; --gap)
        if (!out.Put({0}))
            return false;
    return bytes.empty() || out.Put(bytes);
}

// libtiff reads back nothing it wrote while it writes a file; a sink cannot be read.
tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size) {
    TiffSink& sink = SinkOf(handle);
    if (size < 0 || sink.out != nullptr || sink.position >= sink.bytes.size())
        return 0;
    const std::uint64_t left = sink.bytes.size() - sink.position;
    const std::uint64_t count = std::min<std::uint64_t>(left, std::uint64_t(size));
    std::memcpy(data, sink.bytes.data() + sink.position, count);
    sink.position += count;
    return tmsize_t(count);
}

// The position moves only after a write that succeeded. Exceptions are caught here because they
// must not unwind through libtiff's C frames.
tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
    TiffSink& sink = SinkOf(handle);
    if (size < 0)
        return -1;
    const std::uint64_t end = sink.position + std::uint64_t(size);
    if (sink.out != nullptr) {
        try {
            if (!WriteToSink(sink, static_cast<const std::uint8_t*>(data), std::size_t(size))) {
                // Kept apart from the error text, so that TiffFailure can report the sink's
                // refusal rather than a library error.
                sink.refused = true;
                return -1;
            }
        } catch (const std::bad_alloc&) {
            sink.out_of_memory = true;
            return -1;
        }
        sink.position = end;
        return size;
    }
    try {
        // Growing also zero-fills whatever a seek past the end skipped; a write inside the file
        // leaves its size alone.
        if (end > sink.bytes.size())
            sink.bytes.resize(end);
    } catch (const std::bad_alloc&) {
        sink.out_of_memory = true;
        return -1;
    }
    std::memcpy(sink.bytes.data() + sink.position, data, std::size_t(size));
    sink.position = end;
    return size;
}

// The target is not checked against the size, since the next write fills a gap. From position 100,
// a SEEK_CUR by 2^64 - 8 lands on 92.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffSink& sink = SinkOf(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = sink.position;
    else if (whence == SEEK_END)
        base = SizeOf(sink);
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // Offsets are unsigned; a backward SEEK_CUR arrives wrapped around and wraps back.
    sink.position = base + offset;
    return sink.position;
}

// The caller owns the sink and still uses its bytes after TIFFClose, so there is nothing to
// release.
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return SizeOf(SinkOf(handle));
}
// Zero tells libtiff that the file cannot be mapped into memory.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    TiffSink& sink = SinkOf(user);
    // The first message is the one kept, as later ones often only follow from it. Text beyond 511
    // characters is cut off.
    if (sink.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        sink.error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text
                                                          : std::string(text);
    }
    return 1;  // handled: nothing reaches the global handlers
}

// Warnings must not reach the error text, because TiffWith takes any text there for a failed
// write.
int DropWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsDeleter {
    void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};

// Messages that libtiff raises before a TIFF* exists would go to stderr; nobody reads it.
void SilenceGlobalHandlers() {
    // A static's initializer runs once even when several threads open files together. The handlers
    // it clears are process-wide.
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

}  // namespace

TIFF* OpenTiffSink(TiffSink& sink) {
    // Loading comes first, as everything after it calls into libtiff.
    if (const core::Status loaded = LoadLibtiff(); !loaded) {
        sink.error = loaded.reason();
        return nullptr;
    }
    SilenceGlobalHandlers();
    // Needed only while opening: the handle keeps its own copy of the handlers, so the options can
    // be freed on return.
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options) {
        sink.error = "не хватило памяти";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), DropWarning, &sink);
    TIFF* tiff = TIFFClientOpenExt("memory", "w", &sink, ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc, options.get());
    if (tiff == nullptr && sink.error.empty())
        sink.error = "не удалось начать файл";
    return tiff;
}

}  // namespace codecs::encode
