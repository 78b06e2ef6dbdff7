#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "platform/kernel/shared_library.h"

namespace codecs {

// A codec's library loaded by its first picture rather than at every start, a converter of
// one JPEG too. The program calls the library's functions by their own names, which a file
// of the library's (tiff_library.cpp and the like) defines: each hands the call to the
// loaded library. A function that the codecs start to call is added there.
class LibraryOnDemand {
public:
    // Loads `soname` and checks that it has every one of `functions`.
    LibraryOnDemand(const char* soname, std::initializer_list<std::string_view> functions);

    // Ok once loaded; else the loader's reason, or the function that is missing.
    const core::Status& status() const { return status_; }
    // The library's own `name`: null when it did not load.
    void* Find(const char* name) const noexcept;

private:
    core::Status status_;
    std::optional<kernel::SharedLibrary> library_;
};

}  // namespace codecs

// The body of a function of the library `library` (a LibraryOnDemand&), found on its first
// call; `failed` is what it answers without the library, which a caller that asked first
// whether it loaded never sees.
#define UZH_CALL_ON_DEMAND(library, name, failed, ...)                                      \
    static auto* const function = reinterpret_cast<decltype(&name)>((library).Find(#name)); \
    return function ? function(__VA_ARGS__) : failed
