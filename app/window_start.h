#pragma once

#include <string>
#include <vector>

#include "window/form1.h"

namespace app {

// Starts the window as the program does: start-up, then the files of the command line
// loaded into it.
void StartWindow(window::Form1& form, const std::vector<std::string>& files);

// The program with its window: runs until the window closes and gives the exit status.
// `argc` and `argv` go to Qt, which keeps them for the life of the application.
int RunWindow(const std::vector<std::string>& files, int& argc, char** argv);

}  // namespace app
