#pragma once

namespace platform {

// From now on the run time shows its error messages as modal critical
// message boxes, as a desktop program does. Called once at start-up.
void useMessageBoxes();

} // namespace platform
