#pragma once

namespace gdi {

// How many threads StretchBlt may spread one stretch over, the calling thread included.
// A count of 0 or below restores the default: one per hardware thread.
void SetStretchWorkers(int count) noexcept;
int StretchWorkers() noexcept;

}  // namespace gdi
