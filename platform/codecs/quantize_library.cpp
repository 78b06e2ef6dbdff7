/*
 * Defines the libimagequant functions the program uses and passes each call on to
 * libimagequant.so.0 through one shared LibraryOnDemand. LoadLibimagequant() reports on that same
 * object, so its answer holds for the wrappers as well. Without the library, creators give null,
 * steps that return a liq_error give LIQ_UNSUPPORTED and destroyers do nothing.
 */
#include "platform/codecs/quantize_library.h"

#include <libimagequant.h>

#include "platform/codecs/library_on_demand.h"

namespace codecs {

namespace {

// LIQ_VERSION holds the major version in its ten-thousands: 21700 is a 2.x and passes, 50000 is a
// 5.x and stops the build, since the name opened below would no longer belong to the headers.
static_assert(LIQ_VERSION >= 20000 && LIQ_VERSION < 50000,
              "libimagequant 2 to 4 have the soname libimagequant.so.0");

const LibraryOnDemand& Libimagequant() {
    static const LibraryOnDemand library(
        "libimagequant.so.0",
        {"liq_attr_create", "liq_attr_destroy", "liq_get_palette", "liq_histogram_add_image",
         "liq_histogram_create", "liq_histogram_destroy", "liq_histogram_quantize",
         "liq_image_create_custom", "liq_image_create_rgba", "liq_image_destroy",
         "liq_image_quantize", "liq_result_destroy", "liq_set_max_colors", "liq_set_speed"});
    return library;
}

}  // namespace

core::Status LoadLibimagequant() {
    return Libimagequant().status();
}

}  // namespace codecs

// The failure value is a parameter because these functions return pointers, error codes or
// nothing; void() serves those that return nothing.
#define UZH_LIQ_CALL(name, failed, ...) \
    UZH_CALL_ON_DEMAND(codecs::Libimagequant(), name, failed, __VA_ARGS__)

extern "C" {

// Uses the shared macro directly: with no arguments to pass, UZH_LIQ_CALL would leave a trailing
// comma after nullptr.
liq_attr* liq_attr_create(void) {
    UZH_CALL_ON_DEMAND(codecs::Libimagequant(), liq_attr_create, nullptr);
}

void liq_attr_destroy(liq_attr* attr) {
    UZH_LIQ_CALL(liq_attr_destroy, void(), attr);
}

const liq_palette* liq_get_palette(liq_result* result) {
    UZH_LIQ_CALL(liq_get_palette, nullptr, result);
}

liq_error liq_histogram_add_image(liq_histogram* histogram, const liq_attr* attr,
                                  liq_image* image) {
    UZH_LIQ_CALL(liq_histogram_add_image, LIQ_UNSUPPORTED, histogram, attr, image);
}

liq_histogram* liq_histogram_create(const liq_attr* attr) {
    UZH_LIQ_CALL(liq_histogram_create, nullptr, attr);
}

void liq_histogram_destroy(liq_histogram* histogram) {
    UZH_LIQ_CALL(liq_histogram_destroy, void(), histogram);
}

// LIQ_UNSUPPORTED differs from LIQ_OK, so a caller must go by the returned code before it touches
// *result.
liq_error liq_histogram_quantize(liq_histogram* const histogram, liq_attr* const attr,
                                 liq_result** result) {
    UZH_LIQ_CALL(liq_histogram_quantize, LIQ_UNSUPPORTED, histogram, attr, result);
}

// libimagequant keeps the callback and `user` and asks for rows later, while it quantizes, so both
// must outlive the image.
liq_image* liq_image_create_custom(const liq_attr* attr, liq_image_get_rgba_row_callback* rows,
                                   void* user, int width, int height, double gamma) {
    UZH_LIQ_CALL(liq_image_create_custom, nullptr, attr, rows, user, width, height, gamma);
}

// The bitmap is not copied by libimagequant; it has to stay in place until liq_image_destroy.
liq_image* liq_image_create_rgba(const liq_attr* attr, const void* bitmap, int width, int height,
                                 double gamma) {
    UZH_LIQ_CALL(liq_image_create_rgba, nullptr, attr, bitmap, width, height, gamma);
}

void liq_image_destroy(liq_image* image) {
    UZH_LIQ_CALL(liq_image_destroy, void(), image);
}

liq_error liq_image_quantize(liq_image* const image, liq_attr* const attr, liq_result** result) {
    UZH_LIQ_CALL(liq_image_quantize, LIQ_UNSUPPORTED, image, attr, result);
}

void liq_result_destroy(liq_result* result) {
    UZH_LIQ_CALL(liq_result_destroy, void(), result);
}

liq_error liq_set_max_colors(liq_attr* attr, int colours) {
    UZH_LIQ_CALL(liq_set_max_colors, LIQ_UNSUPPORTED, attr, colours);
}

liq_error liq_set_speed(liq_attr* attr, int speed) {
    UZH_LIQ_CALL(liq_set_speed, LIQ_UNSUPPORTED, attr, speed);
}

}  // extern "C"
