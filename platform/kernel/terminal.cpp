/*
 * Asks isatty about standard error; redirected to a file, it answers false.
 */
#include "platform/kernel/terminal.h"

#include <unistd.h>

namespace kernel {

bool ErrorsGoToATerminal() {
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace kernel
