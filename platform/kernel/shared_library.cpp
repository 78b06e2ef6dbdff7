#include "platform/kernel/shared_library.h"

#include <dlfcn.h>

#include <string>
#include <string_view>

namespace kernel {

namespace {

// The loader's reason in words for the user where it is one of the usual two: a library
// (this one, or one it needs) not installed, or a file that is no library (cut short,
// damaged). Else as the loader gave it. The loader names the file first.
std::string ReasonOf(const char* why) {
    if (!why)
        return "причина неизвестна";
    const std::string_view text(why);
    const std::string file(text.substr(0, text.find(": ")));
    if (text.find("No such file or directory") != std::string_view::npos)
        return "в системе нет " + file;
    if (text.find("file too short") != std::string_view::npos ||
        text.find("invalid ELF header") != std::string_view::npos)
        return "файл " + file + " повреждён";
    return std::string(text);
}

}  // namespace

core::Result<SharedLibrary> SharedLibrary::Open(const char* soname) {
    // Bound now, so that a missing symbol shows here and not in the middle of a decode.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        return core::Fail(core::Failure::NotReady, std::string("не удалось загрузить ") + soname +
                                                       ": " + ReasonOf(dlerror()));
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const char* name) const noexcept {
    return dlsym(handle_, name);
}

}  // namespace kernel
