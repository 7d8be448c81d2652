#pragma once

#include <memory>

class QWindow;

namespace platform {

// Keeps a Wayland compositor from counting the user idle while a window is
// on the screen: an idle inhibitor (the idle-inhibit protocol) on the
// window's surface, which the compositor honours while the surface is
// visible. Nothing happens where the program does not run on Wayland or the
// compositor does not offer the protocol.
//
// The window's surface exists only once the window is on the screen: a hold
// taken before is put on the surface when the window is first exposed, and
// moves to a new surface should the window get one.
class WaylandIdleInhibit {
public:
    explicit WaylandIdleInhibit(QWindow *window);
    // Gives the hold back (see release()).
    ~WaylandIdleInhibit();
    WaylandIdleInhibit(const WaylandIdleInhibit &) = delete;
    WaylandIdleInhibit &operator=(const WaylandIdleInhibit &) = delete;

    // Gives the hold back now; later calls do nothing.
    void release();

private:
    class Hold;
    std::unique_ptr<Hold> m_hold;
};

} // namespace platform
