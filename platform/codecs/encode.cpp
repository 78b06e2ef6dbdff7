/*
 * Saves a picture in a chosen format to memory, to a named file, or to a finished temporary that
 * gets its name later. The three entry points share Encode, which checks the pixels, picks the
 * format's writer and turns a lack of memory into an error value. Writers see nothing but a Sink,
 * so the same writer serves a memory buffer and an atomic file. For files the order is open,
 * encode, then commit or finish; a failed encode never reaches a successful commit.
 */
#include <memory>
#include <new>
#include <utility>

#include "core/limits.h"
#include "platform/codecs/codecs.h"
#include "platform/codecs/encode_formats.h"
#include "platform/kernel/atomic_file.h"

namespace codecs {

namespace {

// `stride` counts pixels, not bytes. With a width of 100 and a stride of 96, row 1 would begin
// inside row 0; a negative stride fails the same test. The size limit comes last, when both
// dimensions are known to be at least 1.
core::Status CheckPixels(gdi::ConstBitmapView pixels) {
    if (pixels.pixels == nullptr || pixels.width < 1 || pixels.height < 1)
        return core::Fail(core::Failure::Empty, "Нечего сохранять: рисунок пуст");
    if (pixels.stride < pixels.width)
        return core::Fail(core::Failure::OutOfRange,
                          "Нельзя сохранить рисунок: строки пикселей перекрываются");
    if (!core::limits::SizeAllowed(pixels.width, pixels.height))
        return core::Fail(core::Failure::TooLarge, "Рисунок " + std::to_string(pixels.width) +
                                                       " × " + std::to_string(pixels.height) +
                                                       " слишком велик для сохранения");
    return core::Status::Ok();
}

core::Status Dispatch(Format format, gdi::ConstBitmapView pixels, encode::Sink& out) {
    // No default case, so a compiler can warn when a new format is left out; a value outside the
    // enumeration falls through to the error below.
    switch (format) {
        case Format::Bmp:
            return encode::Bmp(pixels, out);
        case Format::Jpeg:
            return encode::Jpeg(pixels, out);
        case Format::Gif:
            return encode::Gif(pixels, out);
        case Format::Tiff:
            return encode::Tiff(pixels, out);
        case Format::Png:
            return encode::Png(pixels, out);
    }
    return core::Fail(core::Failure::Unsupported, "Неизвестный формат файла");
}

// The output buffers grow inside library callbacks too; running out of memory there is
// turned into a value by each callback, and here for everything else.
core::Status Encode(Format format, gdi::ConstBitmapView pixels, encode::Sink& out) {
    if (core::Status checked = CheckPixels(pixels); !checked)
        return checked;
    try {
        // Other exceptions pass on to the caller. What the writer has already put stays in the
        // sink, so after an error the caller must drop the output.
        return Dispatch(format, pixels, out);
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватило памяти, чтобы сохранить рисунок");
    }
}

// The temporary file of an atomic write, as a writer's sink.
class FileSink final : public encode::Sink {
public:
    // Borrows the file, which must outlive the sink and stay where it is while a writer runs.
    explicit FileSink(kernel::AtomicFile& file) : file_(file) {}
    bool Put(std::span<const std::uint8_t> bytes) override { return file_.Write(bytes); }
    bool PutAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        return file_.WriteAt(offset, bytes);
    }
    std::uint64_t size() const override { return file_.size(); }

private:
    kernel::AtomicFile& file_;
};

}  // namespace

namespace encode {

// A general reason without detail; EncodeToFile prefers the file's own failure when there is one.
core::Error SinkRefused() {
    return core::Fail(core::Failure::SystemError, "Не удалось записать файл");
}

}  // namespace encode

core::Result<std::vector<std::uint8_t>> EncodeToMemory(Format format, gdi::ConstBitmapView pixels) {
    encode::MemorySink sink;
    if (core::Status encoded = Encode(format, pixels, sink); !encoded)
        return encoded.error();
    return std::move(sink.bytes());
}

kernel::FileWrite EncodeToFile(Format format, gdi::ConstBitmapView pixels, const std::string& path,
                               const kernel::Publish& publish) {
    // Encode checks again, but checking here first means a refused picture never opens a
    // temporary.
    if (core::Status checked = CheckPixels(pixels); !checked)
        return kernel::FileWrite::Fail(path, checked.code(), checked.reason());
    // The writer streams into the temporary as it goes; any way out before Commit removes
    // the temporary again.
    kernel::AtomicFile file = kernel::AtomicFile::Open(path);
    // Commit is called on a failed file too, so that the result carries the file's own error.
    if (file.failed())
        return file.Commit(publish);
    FileSink sink(file);
    if (core::Status encoded = Encode(format, pixels, sink); !encoded) {
        // The file's own failure (a full disk) is the reason the writer stopped.
        if (file.failed())
            return file.Commit(publish);
        return kernel::FileWrite::Fail(path, encoded.code(), encoded.reason());
    }
    return file.Commit(publish);
}

// Holds no file, so ready() is false and Publish answers with Empty; this is also what
// EncodeUnnamed returns on failure.
EncodedFile::EncodedFile() = default;
EncodedFile::EncodedFile(kernel::AtomicFile file)
    : file_(std::make_unique<kernel::AtomicFile>(std::move(file))) {}
EncodedFile::EncodedFile(EncodedFile&&) noexcept = default;
EncodedFile& EncodedFile::operator=(EncodedFile&&) noexcept = default;
EncodedFile::~EncodedFile() = default;

bool EncodedFile::ready() const noexcept {
    return file_ && !file_->failed();
}

// `path` here is the final name and is given to CommitAs, so it need not be the one EncodeUnnamed
// opened the file with.
kernel::FileWrite EncodedFile::Publish(const std::string& path, const kernel::Publish& publish) {
    if (!file_)
        return kernel::FileWrite::Fail(path, core::Failure::Empty, "нет рисунка для записи");
    return file_->CommitAs(path, publish);
}

// Failures come back as an empty EncodedFile without their reason, so callers test ready().
EncodedFile EncodeUnnamed(Format format, gdi::ConstBitmapView pixels, const std::string& path) {
    if (!CheckPixels(pixels))
        return {};
    kernel::AtomicFile file = kernel::AtomicFile::Open(path);
    if (file.failed())
        return {};
    FileSink sink(file);
    // Finish runs only after a complete encode, and the file is moved out after both, when the
    // sink no longer uses its reference.
    if (!Encode(format, pixels, sink) || !file.Finish())
        return {};
    return EncodedFile(std::move(file));
}

}  // namespace codecs
