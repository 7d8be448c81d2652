#pragma once

namespace platform {

// Suspends the X server's own screen saver, and with it the display's power
// saving, for as long as the program's X connection asks it to. False when
// the program does not run on X11 or the server lacks the screen saver
// extension (1.1 or later); then nothing was suspended.
[[nodiscard]] bool suspendX11ScreenSaver();

// Ends one suspension taken by suspendX11ScreenSaver().
void resumeX11ScreenSaver();

} // namespace platform
