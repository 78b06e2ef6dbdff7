/*
 * Opens a shared library and checks the required names up front, so that lacking one refuses the
 * whole library.
 */
#include "platform/codecs/library_on_demand.h"

#include <string>

namespace codecs {

LibraryOnDemand::LibraryOnDemand(const char* soname,
                                 std::initializer_list<std::string_view> functions) {
    auto opened = kernel::SharedLibrary::Open(soname);
    if (!opened) {
        status_ = opened.error();
        return;
    }
    // A string_view need not end in a null, hence the std::string copy for c_str().
    for (std::string_view name : functions)
        if (!opened.value().Symbol(std::string(name).c_str())) {
            status_ = core::Fail(core::Failure::NotReady,
                                 std::string("в ") + soname + " нет функции " + std::string(name));
            return;
        }
    // Stored last: after either early return library_ stays empty and Find gives null.
    library_ = opened.value();
}

void* LibraryOnDemand::Find(const char* name) const noexcept {
    return library_ ? library_->Symbol(name) : nullptr;
}

}  // namespace codecs
