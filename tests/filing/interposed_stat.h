#pragma once

#include <functional>
#include <string>

// This program's own fstatat(2) stands in front of the C library's, so that a test can
// have another program act at the very moment the writer looks at a name.
namespace filing_test {

// The next fstatat of a name ending in `name` runs `act` first, once.
void BeforeLookingAt(std::string name, std::function<void()> act);

}  // namespace filing_test
