#include "session_bus_inhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// How long a service may take to grant a hold; a hold granted later is
// none. Nothing waits for it but the end of the program.
constexpr int kAskTimeoutMs = 2000;
// How long the end of the program waits for a service to take a hold back.
constexpr int kGiveBackAtEndTimeoutMs = 500;

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kPortalIdleFlag = 8;

const QString kSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kApplicationName = QStringLiteral("marlenby");

// What a service granted: the portal's request object, closed to give the
// hold back, or the screen saver's cookie.
struct Hold {
    QString portalRequest;
    uint saverCookie = 0;
};

} // namespace

// One hold from its first question to its last answer. The services are
// asked in turn: is a portal running, does it grant the hold, else does the
// screen saver. It outlives its SessionBusInhibit while a question is still
// out, and deletes itself once released with nothing out.
class SessionBusInhibit::Request : public QObject {
public:
    explicit Request(QString reason);
    ~Request() override;
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    void release();
    void endNow();

    static std::vector<Request *> &live();

private:
    enum class Question { PortalRuns, Portal, ScreenSaver };

    void ask(Question question);
    void answered(QDBusPendingCallWatcher *watcher);
    void giveBack();

    QString m_reason;
    Question m_question = Question::PortalRuns;
    QDBusPendingCallWatcher *m_pending = nullptr;
    std::optional<Hold> m_hold;
    bool m_released = false;
    bool m_ending = false; // the program ends: ask nothing more, wait to give back
};

std::vector<SessionBusInhibit::Request *> &SessionBusInhibit::Request::live()
{
    static std::vector<Request *> requests;
    return requests;
}

SessionBusInhibit::Request::Request(QString reason) : m_reason(std::move(reason))
{
    live().push_back(this);
    ask(Question::PortalRuns);
}

SessionBusInhibit::Request::~Request()
{
    auto &requests = live();
    requests.erase(std::remove(requests.begin(), requests.end(), this), requests.end());
}

void SessionBusInhibit::Request::ask(Question question)
{
    m_question = question;
    QDBusMessage message;
    switch (question) {
    case Question::PortalRuns:
        // A portal that does not run is not started for this.
        message = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                 QStringLiteral("NameHasOwner"));
        message << kPortalService;
        break;
    case Question::Portal:
        message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit,
                                                 QStringLiteral("Inhibit"));
        message << QString() << kPortalIdleFlag
                << QVariantMap{{QStringLiteral("reason"), m_reason}};
        break;
    case Question::ScreenSaver:
        message = QDBusMessage::createMethodCall(kSaverService, kSaverPath, kSaverInterface,
                                                 QStringLiteral("Inhibit"));
        message << kApplicationName << m_reason;
        break;
    }
    m_pending = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(message, kAskTimeoutMs), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *watcher) { answered(watcher); });
}

void SessionBusInhibit::Request::answered(QDBusPendingCallWatcher *watcher)
{
    watcher->disconnect(this);
    watcher->deleteLater();
    m_pending = nullptr;
    std::optional<Question> next;
    switch (m_question) {
    case Question::PortalRuns: {
        const QDBusPendingReply<bool> runs = *watcher;
        next = runs.isValid() && runs.value() ? Question::Portal : Question::ScreenSaver;
        break;
    }
    case Question::Portal: {
        const QDBusPendingReply<QDBusObjectPath> request = *watcher;
        if (request.isValid() && !request.value().path().isEmpty())
            m_hold = Hold{request.value().path(), 0};
        else
            next = Question::ScreenSaver;
        break;
    }
    case Question::ScreenSaver: {
        const QDBusPendingReply<uint> cookie = *watcher;
        if (cookie.isValid())
            m_hold = Hold{QString(), cookie.value()};
        break;
    }
    }
    if (m_hold && (m_released || m_ending))
        giveBack();
    else if (next && !m_released && !m_ending)
        ask(*next);
    if (m_released && !m_pending)
        deleteLater();
}

void SessionBusInhibit::Request::giveBack()
{
    const Hold hold = *std::exchange(m_hold, std::nullopt);
    QDBusMessage message;
    if (!hold.portalRequest.isEmpty()) {
        message = QDBusMessage::createMethodCall(kPortalService, hold.portalRequest, kPortalRequest,
                                                 QStringLiteral("Close"));
    } else {
        message = QDBusMessage::createMethodCall(kSaverService, kSaverPath, kSaverInterface,
                                                 QStringLiteral("UnInhibit"));
        message << hold.saverCookie;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // At the end the answer is waited for: the call is then surely out
    // before the process stops.
    if (m_ending)
        bus.call(message, QDBus::Block, kGiveBackAtEndTimeoutMs);
    else
        bus.send(message);
}

void SessionBusInhibit::Request::release()
{
    m_released = true;
    if (m_hold)
        giveBack();
    if (!m_pending)
        deleteLater();
}

void SessionBusInhibit::Request::endNow()
{
    m_ending = true;
    if (QDBusPendingCallWatcher *watcher = m_pending) {
        watcher->waitForFinished(); // at most the question's timeout
        if (m_pending == watcher)   // its answer was not delivered on the way
            answered(watcher);
    }
    if (m_hold)
        giveBack();
}

SessionBusInhibit::SessionBusInhibit(const QString &reason)
{
    if (QDBusConnection::sessionBus().isConnected())
        m_request = new Request(reason);
}

SessionBusInhibit::~SessionBusInhibit()
{
    release();
}

void SessionBusInhibit::release()
{
    if (m_request)
        std::exchange(m_request, nullptr)->release();
}

void SessionBusInhibit::releaseAllAtEnd()
{
    const std::vector<Request *> requests = Request::live();
    for (Request *request : requests)
        request->endNow();
}

} // namespace platform
