#include "session_bus_inhibit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariantMap>

namespace platform {
namespace {

constexpr int kCallTimeoutMs = 1000;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kPortalIdleFlag = 8;

const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kApplicationName = QStringLiteral("marlenby");

QDBusMessage call(const QDBusMessage &message)
{
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

bool portalRuns()
{
    const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kPortalService).value();
}

// The portal's request object that stands for the hold, or an empty text.
QString portalInhibit(const QString &reason)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
    message << QString() << kPortalIdleFlag << QVariantMap{{QStringLiteral("reason"), reason}};
    const QDBusReply<QDBusObjectPath> reply = call(message);
    return reply.isValid() ? reply.value().path() : QString();
}

std::optional<uint> saverInhibit(const QString &reason)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        kSaverService, kSaverPath, kSaverInterface, QStringLiteral("Inhibit"));
    message << kApplicationName << reason;
    const QDBusReply<uint> reply = call(message);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

} // namespace

std::optional<SessionBusInhibit> SessionBusInhibit::take(const QString &reason)
{
    if (!QDBusConnection::sessionBus().isConnected())
        return std::nullopt;
    if (portalRuns()) {
        QString request = portalInhibit(reason);
        if (!request.isEmpty())
            return SessionBusInhibit(Service::Portal, std::move(request), 0);
    }
    if (const std::optional<uint> cookie = saverInhibit(reason))
        return SessionBusInhibit(Service::ScreenSaver, QString(), *cookie);
    return std::nullopt;
}

void SessionBusInhibit::release() const
{
    if (m_service == Service::Portal) {
        call(QDBusMessage::createMethodCall(kPortalService, m_request, kPortalRequest,
                                            QStringLiteral("Close")));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        kSaverService, kSaverPath, kSaverInterface, QStringLiteral("UnInhibit"));
    message << m_cookie;
    call(message);
}

} // namespace platform
