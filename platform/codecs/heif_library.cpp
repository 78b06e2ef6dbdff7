/*
 * Opens libheif at run time and collects the functions the decoder needs into one table of
 * pointers. The first request loads the library, looks up each function and initialises libheif;
 * the outcome, success or failure, is then kept for the whole process. Callers go through
 * LoadLibheif first, and may use Libheif once that has succeeded.
 */
#include "platform/codecs/heif_library.h"

#include <libheif/heif_version.h>

#include "platform/kernel/shared_library.h"

namespace codecs::decode {

namespace {

// The soname follows the major version of the headers built against.
static_assert(LIBHEIF_NUMERIC_VERSION >> 24 == 1, "libheif's soname is libheif.so.1");
constexpr const char* kSoname = "libheif.so.1";

// The pointer type is deduced from the table's member, so the cast is only as right as that
// member's declaration.
template <class Function>
bool Find(const kernel::SharedLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.Symbol(name));
    return function != nullptr;
}

core::Result<HeifLibrary> Load() {
    auto library = kernel::SharedLibrary::Open(kSoname);
    if (!library)
        return library.error();
    HeifLibrary heif{};
    const kernel::SharedLibrary& from = library.value();
// Each member by the name of the function it holds.
#define UZH_FIND(member) Find(from, "heif_" #member, heif.member)
    // UZH_FIND(init) looks up "heif_init" and stores it in heif.init. The chain stops at the first
    // name not found, leaving the later members null.
    const bool found =
        UZH_FIND(init) && UZH_FIND(context_alloc) && UZH_FIND(context_free) &&
        UZH_FIND(context_get_primary_image_handle) &&
        UZH_FIND(context_read_from_memory_without_copy) &&
        UZH_FIND(context_set_maximum_image_size_limit) && UZH_FIND(decode_image) &&
        UZH_FIND(decoding_options_alloc) && UZH_FIND(decoding_options_free) &&
        UZH_FIND(image_get_bits_per_pixel_range) && UZH_FIND(image_get_height) &&
        UZH_FIND(image_get_plane_readonly) && UZH_FIND(image_get_width) &&
        UZH_FIND(image_handle_get_color_profile_type) && UZH_FIND(image_handle_get_height) &&
        UZH_FIND(image_handle_get_ispe_height) && UZH_FIND(image_handle_get_ispe_width) &&
        UZH_FIND(image_handle_get_nclx_color_profile) &&
        UZH_FIND(image_handle_get_raw_color_profile) &&
        UZH_FIND(image_handle_get_raw_color_profile_size) && UZH_FIND(image_handle_get_width) &&
        UZH_FIND(image_handle_has_alpha_channel) && UZH_FIND(image_handle_release) &&
        UZH_FIND(image_is_premultiplied_alpha) && UZH_FIND(image_release) &&
        UZH_FIND(nclx_color_profile_free);
#undef UZH_FIND
    // A table with gaps never leaves this function, so users of a loaded one need not test its
    // pointers.
    if (!found)
        return core::Fail(core::Failure::NotReady,
                          std::string("в ") + kSoname + " нет нужных функций");
    // Reference-counted in libheif; taken once for the life of the process and never given
    // back, since decodes may run on any thread at any time.
    heif.init(nullptr);
    return heif;
}

// A failure is cached as well: a library installed later is not noticed until the process
// restarts.
const core::Result<HeifLibrary>& Loaded() {
    static const core::Result<HeifLibrary> loaded = Load();
    return loaded;
}

}  // namespace

// The pointer refers to the static table, so it stays valid after the call and must not be freed.
core::Result<const HeifLibrary*> LoadLibheif() {
    const core::Result<HeifLibrary>& loaded = Loaded();
    if (!loaded)
        return loaded.error();
    return &loaded.value();
}

// Requires an earlier successful LoadLibheif, since the result is not checked for an error here.
const HeifLibrary& Libheif() {
    return Loaded().value();
}

}  // namespace codecs::decode
