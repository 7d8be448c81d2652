#include "idle_inhibitor.h"

#include "platform/runtime/runtime.h"

#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <vector>

#ifdef MARLENBY_SESSION_BUS
#include "platform/forms/session_bus_inhibit.h"
#endif
#ifdef MARLENBY_X11_SCREEN_SAVER
#include "platform/forms/x11_screen_saver.h"
#endif
#ifdef MARLENBY_WAYLAND_IDLE_INHIBIT
#include "platform/forms/wayland_idle_inhibit.h"
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace platform {
namespace {

std::vector<IdleInhibitor *> &liveInhibitors()
{
    // The end of the program stops the process without unwinding: every
    // hold still taken is given back then.
    static const bool releasedAtEnd = [] {
        Runtime::beforeEnd(&IdleInhibitor::releaseAllAtEnd);
        return true;
    }();
    Q_UNUSED(releasedAtEnd);
    static std::vector<IdleInhibitor *> live;
    return live;
}

} // namespace

struct IdleInhibitor::Held {
#ifdef MARLENBY_SESSION_BUS
    std::unique_ptr<SessionBusInhibit> bus;
#endif
#ifdef MARLENBY_WAYLAND_IDLE_INHIBIT
    std::unique_ptr<WaylandIdleInhibit> wayland;
#endif
    bool x11Suspended = false;
    bool displayRequired = false;
};

IdleInhibitor::IdleInhibitor([[maybe_unused]] QWidget &window,
                             [[maybe_unused]] const QString &reason)
    : m_held(std::make_unique<Held>())
{
#ifdef MARLENBY_SESSION_BUS
    m_held->bus = std::make_unique<SessionBusInhibit>(reason);
#endif
#ifdef MARLENBY_X11_SCREEN_SAVER
    m_held->x11Suspended = suspendX11ScreenSaver();
#endif
#ifdef MARLENBY_WAYLAND_IDLE_INHIBIT
    m_held->wayland = std::make_unique<WaylandIdleInhibit>(window.window()->windowHandle());
#endif
#ifdef Q_OS_WIN
    m_held->displayRequired = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED) != 0;
#endif
    liveInhibitors().push_back(this);
}

IdleInhibitor::~IdleInhibitor()
{
    release();
}

void IdleInhibitor::release()
{
    auto &live = liveInhibitors();
    const auto it = std::find(live.begin(), live.end(), this);
    if (it == live.end())
        return;
    live.erase(it);
#ifdef MARLENBY_SESSION_BUS
    m_held->bus->release();
#endif
#ifdef MARLENBY_X11_SCREEN_SAVER
    if (m_held->x11Suspended)
        resumeX11ScreenSaver();
#endif
#ifdef MARLENBY_WAYLAND_IDLE_INHIBIT
    m_held->wayland->release();
#endif
#ifdef Q_OS_WIN
    if (m_held->displayRequired)
        SetThreadExecutionState(ES_CONTINUOUS);
#endif
    m_held = std::make_unique<Held>();
}

void IdleInhibitor::releaseAllAtEnd()
{
#ifdef MARLENBY_SESSION_BUS
    // Waits for the services a bounded time, so that the holds are surely
    // given back before the process stops; also those of shows gone already
    // whose grant has not come in yet.
    SessionBusInhibit::releaseAllAtEnd();
#endif
    while (!liveInhibitors().empty())
        liveInhibitors().back()->release();
}

} // namespace platform
