#pragma once

namespace kernel {

// Whether the process's error output goes to a terminal, where someone reads it as it comes.
bool ErrorsGoToATerminal();

}  // namespace kernel
