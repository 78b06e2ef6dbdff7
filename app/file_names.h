#pragma once

#include <string>
#include <vector>

namespace app {

// The files of the command line as a drop hands them over: absolute, against the folder
// the program was started from, and without "." or ".." steps.
std::vector<std::string> AsDroppedNames(const std::vector<std::string>& files);

}  // namespace app
