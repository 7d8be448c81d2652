#include "x11_screen_saver.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
// Xlib's macros (None, Bool, Status...) stay below every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace platform {
namespace {

#if QT_CONFIG(xcb)
Display *x11Display()
{
    if (!qGuiApp)
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

bool setSuspended(bool suspended)
{
    Display *display = x11Display();
    if (!display)
        return false;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
        !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 && minor < 1) ||
        major < 1)
        return false;
    XScreenSaverSuspend(display, suspended ? True : False);
    XFlush(display);
    return true;
}
#else
bool setSuspended(bool)
{
    return false;
}
#endif

} // namespace

bool suspendX11ScreenSaver()
{
    return setSuspended(true);
}

void resumeX11ScreenSaver()
{
    (void)setSuspended(false);
}

} // namespace platform
