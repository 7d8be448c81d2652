#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace platform {

// Holds the desktop's idle time off while a window is up: no screen saver,
// no lock for idleness, no display power-off. Taken when constructed, given
// back when destroyed, released, or when the program ends, whichever comes
// first. Best effort: where the desktop refuses or cannot be reached, the
// idle time runs as usual and nothing is said.
//
// On Linux it asks the desktop portal's Inhibit where a portal runs on the
// session bus, else the freedesktop screen saver service, without waiting
// for their answers; on X11 it also suspends the X server's own saver, and
// on Wayland it puts an idle inhibitor on the window's surface where the
// compositor offers one. On Windows it keeps the display required for the
// thread.
class IdleInhibitor {
public:
    IdleInhibitor(QWidget &window, const QString &reason);
    ~IdleInhibitor();
    IdleInhibitor(const IdleInhibitor &) = delete;
    IdleInhibitor &operator=(const IdleInhibitor &) = delete;

    // Gives the idle time back now; later calls do nothing.
    void release();

    // Gives back what every inhibitor holds or is still being granted, and
    // waits (a bounded time) until it is given back. The end of the program
    // calls it (see Runtime::beforeEnd), since the process then stops
    // without unwinding.
    static void releaseAllAtEnd();

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

} // namespace platform
