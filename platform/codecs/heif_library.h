#pragma once

#include <libheif/heif.h>

#include "core/result.h"

namespace codecs::decode {

// The functions of libheif that the HEIF/AVIF decoder calls. libheif and the decoders it
// brings (libde265, x265, dav1d, aom) take milliseconds to map and set up, which every
// start, a converter of one JPEG too, would pay for a format that few files have; they are
// loaded by the first HEIF or AVIF file instead.
struct HeifLibrary {
    decltype(&heif_init) init;
    decltype(&heif_context_alloc) context_alloc;
    decltype(&heif_context_free) context_free;
    decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy;
    decltype(&heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit;
    decltype(&heif_decode_image) decode_image;
    decltype(&heif_decoding_options_alloc) decoding_options_alloc;
    decltype(&heif_decoding_options_free) decoding_options_free;
    decltype(&heif_image_get_bits_per_pixel_range) image_get_bits_per_pixel_range;
    decltype(&heif_image_get_height) image_get_height;
    decltype(&heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&heif_image_get_width) image_get_width;
    decltype(&heif_image_handle_get_color_profile_type) image_handle_get_color_profile_type;
    decltype(&heif_image_handle_get_height) image_handle_get_height;
    decltype(&heif_image_handle_get_ispe_height) image_handle_get_ispe_height;
    decltype(&heif_image_handle_get_ispe_width) image_handle_get_ispe_width;
    decltype(&heif_image_handle_get_nclx_color_profile) image_handle_get_nclx_color_profile;
    decltype(&heif_image_handle_get_raw_color_profile) image_handle_get_raw_color_profile;
    decltype(&heif_image_handle_get_raw_color_profile_size) image_handle_get_raw_color_profile_size;
    decltype(&heif_image_handle_get_width) image_handle_get_width;
    decltype(&heif_image_handle_has_alpha_channel) image_handle_has_alpha_channel;
    decltype(&heif_image_handle_release) image_handle_release;
    decltype(&heif_image_is_premultiplied_alpha) image_is_premultiplied_alpha;
    decltype(&heif_image_release) image_release;
    decltype(&heif_nclx_color_profile_free) nclx_color_profile_free;
};

// Loads libheif and initialises it, once for the process; the loader's reason when the
// library or one of its functions is missing.
core::Result<const HeifLibrary*> LoadLibheif();

// The loaded library: only once LoadLibheif has succeeded.
const HeifLibrary& Libheif();

}  // namespace codecs::decode
