#pragma once

namespace testing_support {

// Puts the process-wide state of the program back as at start: every
// window unloaded, the pointer count at 0, the primary screen current, no
// enumeration or file open, no end recorded. Runs before every test.
void resetProcessState();

} // namespace testing_support
