#include "fake_desktop_services.h"

#include <QDBusConnectionInterface>
#include <QMutexLocker>
#include <utility>

namespace idle_testing {
namespace {

const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A portal request: Close gives its hold back.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    FakeRequest(CallLog &log, QString path, QObject *parent)
        : QObject(parent), m_log(log), m_path(std::move(path))
    {}

public slots:
    void Close() { m_log.add({QStringLiteral("Close"), 0, m_path, 0, {}}); }

private:
    CallLog &m_log;
    QString m_path;
};

} // namespace

void CallLog::add(ServiceCall call)
{
    const QMutexLocker lock(&m_mutex);
    m_calls.append(std::move(call));
}

QList<ServiceCall> CallLog::calls() const
{
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}

uint FakeScreenSaver::Inhibit(const QString &application, const QString & /*reason*/)
{
    const uint cookie = m_nextCookie++;
    m_log.add({QStringLiteral("Inhibit"), cookie, {}, 0, application});
    holdAnswer(cookie);
    return cookie;
}

void FakeScreenSaver::UnInhibit(uint cookie)
{
    m_log.add({QStringLiteral("UnInhibit"), cookie, {}, 0, {}});
    holdAnswer({});
}

void FakeScreenSaver::holdAnswer(const QVariant &answer)
{
    if (!m_hung || !message().isReplyRequired())
        return;
    setDelayedReply(true);
    QDBusMessage reply = message().createReply();
    if (answer.isValid())
        reply << answer;
    const QMutexLocker lock(&m_mutex);
    m_heldAnswers.append({connection(), reply});
}

void FakeScreenSaver::answerHeldCalls()
{
    const QMutexLocker lock(&m_mutex);
    for (const HeldAnswer &held : std::exchange(m_heldAnswers, {}))
        held.connection.send(held.reply);
}

QDBusObjectPath FakePortal::Inhibit(const QString & /*window*/, uint flags,
                                    const QVariantMap & /*options*/)
{
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/fake/r%1").arg(++m_requests);
    auto *request = new FakeRequest(m_log, path, this);
    m_bus.registerObject(path, request, QDBusConnection::ExportAllSlots);
    m_log.add({QStringLiteral("PortalInhibit"), 0, path, flags, {}});
    return QDBusObjectPath(path);
}

FakeDesktop::FakeDesktop(Portal portal, ScreenSaver screenSaver)
    : m_connectionName(QStringLiteral("fake-desktop-%1").arg(quintptr(this)))
{
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    m_saver = new FakeScreenSaver(m_log, screenSaver == ScreenSaver::Hung);
    m_services.append(m_saver);
    m_registered = bus.isConnected() &&
                   bus.registerObject(kSaverPath, m_saver, QDBusConnection::ExportAllSlots) &&
                   bus.registerService(kSaverService);
    if (portal != Portal::None) {
        QObject *service = portal == Portal::Grants
                               ? static_cast<QObject *>(new FakePortal(m_log, bus))
                               : new RefusingPortal;
        m_services.append(service);
        m_registered = m_registered &&
                       bus.registerObject(kPortalPath, service, QDBusConnection::ExportAllSlots) &&
                       bus.registerService(kPortalService);
    }
    for (QObject *service : m_services)
        service->moveToThread(&m_thread);
    m_thread.start();
}

FakeDesktop::~FakeDesktop()
{
    {
        QDBusConnection bus(m_connectionName);
        bus.unregisterService(kSaverService);
        bus.unregisterService(kPortalService);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
    qDeleteAll(m_services);
}

} // namespace idle_testing

#include "fake_desktop_services.moc"
