#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariantMap>

namespace idle_testing {

// One call that a fake service received.
struct ServiceCall {
    QString method;  // "Inhibit", "UnInhibit" (screen saver); "PortalInhibit", "Close" (portal)
    uint cookie = 0; // the screen saver's cookie given or given back
    QString request; // the portal's request object made or closed
    uint flags = 0;  // the portal's Inhibit flags
    QString application;
};

// What the services have received, in order, from every thread.
class CallLog {
public:
    void add(ServiceCall call);
    [[nodiscard]] QList<ServiceCall> calls() const;

private:
    mutable QMutex m_mutex;
    QList<ServiceCall> m_calls;
};

// org.freedesktop.ScreenSaver as desktops offer it: each Inhibit gives a new
// cookie. A hung one takes every call in and answers none until it is told
// to answer.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver(CallLog &log, bool hung) : m_log(log), m_hung(hung) {}

    // Sends the answers held back so far; from any thread.
    void answerHeldCalls();

public slots:
    uint Inhibit(const QString &application, const QString &reason);
    void UnInhibit(uint cookie);

private:
    // Holds the answer back when hung and the caller waits for one.
    void holdAnswer(const QVariant &answer);

    CallLog &m_log;
    bool m_hung;
    uint m_nextCookie = 7001;
    QMutex m_mutex;
    struct HeldAnswer {
        QDBusConnection connection;
        QDBusMessage reply;
    };
    QList<HeldAnswer> m_heldAnswers;
};

// org.freedesktop.portal.Inhibit: each Inhibit makes a request object whose
// Close gives the hold back.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    FakePortal(CallLog &log, QDBusConnection bus) : m_log(log), m_bus(std::move(bus)) {}

public slots:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options);

private:
    CallLog &m_log;
    QDBusConnection m_bus;
    int m_requests = 0;
};

// A portal that runs but has no Inhibit: every call to it fails, as where
// no portal back end offers it.
class RefusingPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public slots:
    uint version() { return 1; }
};

// The desktop's services on the session bus, on a connection and a thread
// of their own, so that they answer while the program waits for them.
class FakeDesktop {
public:
    enum class Portal { None, Grants, Refuses };
    enum class ScreenSaver { Answers, Hung };

    explicit FakeDesktop(Portal portal = Portal::None,
                         ScreenSaver screenSaver = ScreenSaver::Answers);
    ~FakeDesktop();
    FakeDesktop(const FakeDesktop &) = delete;
    FakeDesktop &operator=(const FakeDesktop &) = delete;

    // True when every service is on the bus.
    [[nodiscard]] bool registered() const { return m_registered; }
    [[nodiscard]] QList<ServiceCall> calls() const { return m_log.calls(); }
    // A hung screen saver sends the answers it has held back.
    void answerHeldCalls() { m_saver->answerHeldCalls(); }

private:
    QString m_connectionName;
    QThread m_thread;
    CallLog m_log;
    QList<QObject *> m_services;
    FakeScreenSaver *m_saver = nullptr;
    bool m_registered = true;
};

} // namespace idle_testing
