#pragma once

#include <string>
#include <vector>

namespace app {

// The files of the command line as a drop hands them over: absolute, against the folder
// the program was started from, and without "." steps (".." is the system's to follow).
std::vector<std::string> AsDroppedNames(const std::vector<std::string>& files);

}  // namespace app
