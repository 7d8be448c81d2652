#pragma once

#include <QString>
#include <optional>

namespace platform {

// A hold on the desktop's idle time, taken over the session bus: from the
// desktop portal's Inhibit (flag idle) where a portal runs, else from the
// freedesktop screen saver service. Each call waits a second at most for
// its answer.
class SessionBusInhibit {
public:
    // The hold, or nothing when there is no bus or no service grants it.
    [[nodiscard]] static std::optional<SessionBusInhibit> take(const QString &reason);

    // Gives the hold back to the service that granted it.
    void release() const;

private:
    enum class Service { Portal, ScreenSaver };

    SessionBusInhibit(Service service, QString request, uint cookie)
        : m_service(service), m_request(std::move(request)), m_cookie(cookie)
    {}

    Service m_service;
    QString m_request; // the portal's request object, closed to release
    uint m_cookie = 0; // the screen saver's cookie
};

} // namespace platform
