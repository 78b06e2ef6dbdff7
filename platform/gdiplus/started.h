#pragma once

namespace gdiplus {

// True while at least one start-up has not been shut down.
bool Started();

}  // namespace gdiplus
