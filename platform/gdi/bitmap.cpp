/*
 * Holds pixel memory, its own or another owner's, behind a Bitmap that can be moved but not
 * copied, and keeps a registry of live storages so that a handle can be checked before it is read.
 * Create and Adopt both end in Make, which registers the storage; the destructor removes it before
 * the memory goes. A move passes the storage on at the same address, so the handle stays valid.
 * The lock guards the registry, not the pixels.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_set>

#include "core/limits.h"
#include "platform/kernel/huge_pages.h"

namespace gdi {

// Rows lie one after another without gaps, since the width is also the step between rows; adopted
// memory must be laid out the same way.
struct Bitmap::Storage {
    std::unique_ptr<Pixel[]> own;
    std::shared_ptr<void> adopted;  // keeps memory of another owner alive
    Pixel* pixels = nullptr;        // in one of the two
    int width = 0;
    int height = 0;
    bool alpha = false;
};

namespace {

// Handles are the addresses of live storages; the set tells a living bitmap from a stale
// or foreign handle. Bitmaps may be made and freed on worker threads, hence the lock.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<const void*>& Registry() {
    static std::unordered_set<const void*> live;
    return live;
}

}  // namespace

core::Result<Bitmap> Bitmap::Create(int width, int height) {
    return Make(width, height, nullptr, nullptr);
}

core::Result<Bitmap> Bitmap::Adopt(std::shared_ptr<void> owner, Pixel* pixels, int width,
                                   int height) {
    // Refused here because Make takes null pixels as the request to allocate its own.
    if (!pixels)
        return core::Fail(core::Failure::TooLarge, "Размер рисунка " + std::to_string(width) +
                                                       " × " + std::to_string(height) +
                                                       " вне допустимых пределов");
    return Make(width, height, std::move(owner), pixels);
}

core::Result<Bitmap> Bitmap::Make(int width, int height, std::shared_ptr<void> owner,
                                  Pixel* pixels) {
    if (!core::limits::SizeAllowed(width, height))
        return core::Fail(core::Failure::TooLarge, "Размер рисунка " + std::to_string(width) +
                                                       " × " + std::to_string(height) +
                                                       " вне допустимых пределов");
    std::unique_ptr<Storage> storage;
    try {
        storage = std::make_unique<Storage>();
        if (pixels) {
            // Nothing is copied: writes through the bitmap go straight to the owner's memory.
            storage->adopted = std::move(owner);
            storage->pixels = pixels;
        } else {
            // Widened before multiplying: 50000 × 50000 is 2500000000, more than a 32-bit int
            // holds.
            const std::size_t count = std::size_t(width) * std::size_t(height);
            // The pixels are left uninitialised, so whoever creates a bitmap must write them
            // before reading. It also leaves the pages untouched until the huge page request
            // below.
            storage->own = std::make_unique_for_overwrite<Pixel[]>(count);
            storage->pixels = storage->own.get();
            kernel::PreferHugePages(storage->pixels, count * sizeof(Pixel));
        }
        storage->width = width;
        storage->height = height;
        std::lock_guard guard(RegistryLock());
        // Registered last: if the insert itself runs out of memory, the unique_ptr frees the
        // storage and no stale address stays behind.
        Registry().insert(storage.get());
    } catch (const std::bad_alloc&) {
        return core::Fail(core::Failure::OutOfMemory, "Не хватает памяти для рисунка " +
                                                          std::to_string(width) + " × " +
                                                          std::to_string(height));
    }
    return Bitmap(std::move(storage));
}

Bitmap::Bitmap(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
Bitmap::Bitmap(Bitmap&&) noexcept = default;

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        // The old storage goes to a temporary whose destructor unregisters it. Assigning over
        // storage_ directly would free it with its address still in the registry.
        Bitmap dying(std::move(*this));
        storage_ = std::move(other.storage_);
    }
    return *this;
}

Bitmap::~Bitmap() {
    // A moved-from bitmap has no storage and nothing to remove. The member is freed after this
    // body, so the address leaves the registry before a new storage can reuse it.
    if (storage_) {
        std::lock_guard guard(RegistryLock());
        Registry().erase(storage_.get());
    }
}

int Bitmap::width() const noexcept {
    return storage_ ? storage_->width : 0;
}
int Bitmap::height() const noexcept {
    return storage_ ? storage_->height : 0;
}
Pixel* Bitmap::row(int y) noexcept {
    // Needs a bitmap that has storage and a y inside it; neither is checked. With a width of 100,
    // row 3 starts 300 pixels in.
    return storage_->pixels + std::ptrdiff_t(y) * width();
}
const Pixel* Bitmap::row(int y) const noexcept {
    return storage_->pixels + std::ptrdiff_t(y) * width();
}
BitmapView Bitmap::view() noexcept {
    if (!storage_)
        return {};
    return {storage_->pixels, width(), height(), width(), storage_->alpha};
}
ConstBitmapView Bitmap::view() const noexcept {
    if (!storage_)
        return {};
    return {storage_->pixels, width(), height(), width(), storage_->alpha};
}
void Bitmap::Fill(Pixel colour) noexcept {
    if (!storage_)
        return;
    std::fill_n(storage_->pixels, std::size_t(width()) * std::size_t(height()), colour);
    // An opaque fill leaves no transparency, so the flag is cleared; any other colour leaves the
    // flag as it was.
    if (AlphaOf(colour) == 0xFF)
        storage_->alpha = false;
}
bool Bitmap::has_alpha() const noexcept {
    return storage_ && storage_->alpha;
}
void Bitmap::set_alpha(bool alpha) noexcept {
    if (storage_)
        storage_->alpha = alpha;
}
HBITMAP Bitmap::handle() const noexcept {
    return reinterpret_cast<HBITMAP>(storage_.get());
}

bool LookupBitmap(HBITMAP handle, ConstBitmapView* out) {
    if (!handle)
        return false;
    // Held while the fields are copied, so the storage cannot be freed midway. After that the view
    // is good only as long as the bitmap lives.
    std::lock_guard guard(RegistryLock());
    if (!Registry().contains(handle))
        return false;
    const auto* storage = reinterpret_cast<const Bitmap::Storage*>(handle);
    *out = {storage->pixels, storage->width, storage->height, storage->width, storage->alpha};
    return true;
}

bool HasTransparency(ConstBitmapView view) noexcept {
    // Without the flag the top bytes are not looked at, whatever they hold.
    if (!view.alpha)
        return false;
    for (int y = 0; y < view.height; ++y) {
        const Pixel* row = view.row(y);
        // Every pixel ANDed together keeps 0xFF in the top byte only when all are opaque;
        // the loop without an early exit vectorises.
        Pixel all = 0xFFFFFFFFu;
        // For example, 0xFF112233 and 0x80FFFFFF give a top byte of 0x80, so the row holds
        // transparency and the later rows are skipped.
        for (int x = 0; x < view.width; ++x)
            all &= row[x];
        if (AlphaOf(all) != 0xFF)
            return true;
    }
    return false;
}

}  // namespace gdi
