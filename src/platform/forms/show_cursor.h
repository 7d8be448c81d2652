#pragma once

namespace platform {

// Raises (true) or lowers (false) the pointer's display count by one and
// returns the new count. The pointer is drawn over the program's windows
// while the count is 0 or more. The count starts at 0. On Windows this is
// the system's own count; elsewhere the program keeps it and hides Qt's
// pointer while it is below 0.
int showCursor(bool show);

} // namespace platform
