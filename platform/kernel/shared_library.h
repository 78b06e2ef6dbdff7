#pragma once

#include "core/result.h"

namespace kernel {

// A shared library loaded while the program runs, for a dependency that only some runs
// need and whose loading every start would otherwise pay. It is never closed: its code
// may be running on any thread until the process ends.
class SharedLibrary {
public:
    // Loads the library by its soname, as the dynamic loader finds it; the reason is the
    // loader's own words.
    static core::Result<SharedLibrary> Open(const char* soname);

    // The address of `name`, or null when the library has no such symbol.
    void* Symbol(const char* name) const noexcept;

private:
    explicit SharedLibrary(void* handle) noexcept : handle_(handle) {}
    void* handle_;
};

}  // namespace kernel
