#pragma once

#include <iconv.h>

#include <memory>
#include <type_traits>

namespace kernel {

struct IconvCloser {
    using pointer = iconv_t;
    void operator()(iconv_t handle) const noexcept { ::iconv_close(handle); }
};
static_assert(std::is_pointer_v<iconv_t>);
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// A converter between two character sets, or null when iconv knows either not.
inline IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t handle = ::iconv_open(to, from);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return IconvHandle(handle);
}

}  // namespace kernel
