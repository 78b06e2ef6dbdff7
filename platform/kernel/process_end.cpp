/*
 * Flushes the C++ and C output streams, then leaves through _exit; sanitized builds only hand the
 * status back.
 */
#include "platform/kernel/process_end.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kernel {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

int EndProcessNow(int status) noexcept {
    if constexpr (kSanitized)
        return status;
    // _exit writes out no buffers, so text still held in them would be lost.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(status);
}

}  // namespace kernel
