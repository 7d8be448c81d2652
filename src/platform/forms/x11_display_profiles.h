#pragma once

#include <QByteArray>

class QScreen;

namespace platform {

// The profile of one of Qt's screens as the X server's root window holds it
// for that monitor (display_profile.h tells which property and what counts
// as a profile); empty when the program does not run on X11 or there is
// none. What the properties held is kept until the server says one changed.
// UI thread only.
[[nodiscard]] QByteArray x11DisplayProfile(const QScreen &screen);

} // namespace platform
