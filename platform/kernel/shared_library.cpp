#include "platform/kernel/shared_library.h"

#include <dlfcn.h>

#include <string>

namespace kernel {

core::Result<SharedLibrary> SharedLibrary::Open(const char* soname) {
    // Bound now, so that a missing symbol shows here and not in the middle of a decode.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        return core::Fail(core::Failure::NotReady, std::string("не удалось загрузить ") + soname +
                                                       ": " + (why ? why : "причина неизвестна"));
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const char* name) const noexcept {
    return dlsym(handle_, name);
}

}  // namespace kernel
