#pragma once

namespace kernel {

// Ends the process with `status` once the standard streams are written out, without the
// destructors of statics and the libraries' own clean-up at exit: for a run whose work is
// done, whose files are closed and whose threads wait for nothing. That clean-up (Qt's,
// fontconfig's, the worker pool's threads woken to be joined) costs a short run such as the
// converter's a millisecond and leaves nothing behind that the system does not free anyway.
// Under the sanitizers, which look for leaks as the process exits, it returns `status` for
// main to return.
int EndProcessNow(int status) noexcept;

}  // namespace kernel
