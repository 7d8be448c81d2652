#include "wayland_idle_inhibit.h"

#include "idle-inhibit-unstable-v1-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

namespace platform {
namespace {

bool runsOnWayland()
{
    // "wayland", and its variants such as "wayland-egl".
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

wl_display *waylandDisplay()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"))
                  : nullptr;
}

// The window's surface, once the window is on the screen.
wl_surface *waylandSurface(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native || !window->handle())
        return nullptr;
    return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
}

// The compositor's idle inhibit manager, found on a registry of its own: its
// events go to a queue of its own, which only this code dispatches, so that
// Qt's own queue is left as it is.
class InhibitManager {
public:
    explicit InhibitManager(wl_display *display)
        : m_display(display), m_queue(wl_display_create_queue(display))
    {
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        if (!wrapper)
            return;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), m_queue);
        m_registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        if (!m_registry)
            return;
        static const wl_registry_listener listener = {&InhibitManager::global,
                                                      &InhibitManager::globalRemoved};
        wl_registry_add_listener(m_registry, &listener, this);
        // The compositor lists its globals in answer.
        wl_display_roundtrip_queue(m_display, m_queue);
    }
    ~InhibitManager()
    {
        if (m_manager)
            zwp_idle_inhibit_manager_v1_destroy(m_manager);
        if (m_registry)
            wl_registry_destroy(m_registry);
        wl_display_flush(m_display);
        wl_event_queue_destroy(m_queue);
    }
    InhibitManager(const InhibitManager &) = delete;
    InhibitManager &operator=(const InhibitManager &) = delete;

    // An inhibitor on the surface, or none where the compositor has no
    // manager.
    zwp_idle_inhibitor_v1 *inhibit(wl_surface *surface)
    {
        if (!m_manager)
            return nullptr;
        zwp_idle_inhibitor_v1 *inhibitor =
            zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
        wl_display_flush(m_display);
        return inhibitor;
    }

    void release(zwp_idle_inhibitor_v1 *inhibitor)
    {
        zwp_idle_inhibitor_v1_destroy(inhibitor);
        wl_display_flush(m_display);
    }

private:
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t /*version*/)
    {
        auto *self = static_cast<InhibitManager *>(data);
        if (self->m_manager ||
            std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0)
            return;
        self->m_manager = static_cast<zwp_idle_inhibit_manager_v1 *>(
            wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
    }
    static void globalRemoved(void * /*data*/, wl_registry * /*registry*/, uint32_t /*name*/) {}

    wl_display *m_display;
    wl_event_queue *m_queue;
    wl_registry *m_registry = nullptr;
    zwp_idle_inhibit_manager_v1 *m_manager = nullptr;
};

} // namespace

// Follows the window's surface: puts the inhibitor on it when the window is
// exposed and takes it off when the window is hidden or before the surface
// goes.
class WaylandIdleInhibit::Hold : public QObject {
public:
    Hold(QWindow *window, wl_display *display) : m_window(window), m_manager(display)
    {
        window->installEventFilter(this);
        follow();
    }
    ~Hold() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
        takeOff();
    }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            // A hidden window's surface goes (or stops counting): the
            // inhibitor comes off before it.
            if (event->type() == QEvent::Expose)
                follow();
            else if (event->type() == QEvent::Hide ||
                     (event->type() == QEvent::PlatformSurface &&
                      static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
                takeOff();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        wl_surface *surface =
            m_window && m_window->isExposed() ? waylandSurface(m_window) : nullptr;
        if (!surface || surface == m_surface)
            return;
        takeOff();
        m_inhibitor = m_manager.inhibit(surface);
        if (m_inhibitor)
            m_surface = surface;
    }
    void takeOff()
    {
        if (m_inhibitor)
            m_manager.release(m_inhibitor);
        m_inhibitor = nullptr;
        m_surface = nullptr;
    }

    QPointer<QWindow> m_window;
    InhibitManager m_manager;
    wl_surface *m_surface = nullptr; // what the inhibitor is on
    zwp_idle_inhibitor_v1 *m_inhibitor = nullptr;
};

WaylandIdleInhibit::WaylandIdleInhibit(QWindow *window)
{
    if (!window || !runsOnWayland())
        return;
    if (wl_display *display = waylandDisplay())
        m_hold = std::make_unique<Hold>(window, display);
}

WaylandIdleInhibit::~WaylandIdleInhibit() = default;

void WaylandIdleInhibit::release()
{
    m_hold.reset();
}

} // namespace platform
