#pragma once

namespace platform {

// Puts the process-wide state of the run time back as at start: every
// window unloaded, the pointer count at 0, the primary screen current, no
// enumeration or file open, no end recorded. For tests only.
void resetProcessStateForTesting();

} // namespace platform
