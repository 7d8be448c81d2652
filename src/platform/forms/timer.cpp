#include "timer.h"

#include "platform/runtime/errors.h"
#include "platform/runtime/runtime.h"

#include <QTimerEvent>

namespace platform {

Timer::Timer(QObject *parent) : QObject(parent) {}

void Timer::setInterval(int milliseconds)
{
    if (milliseconds < 0 || milliseconds > kMaxInterval)
        raise(err::InvalidPropertyValue);
    m_interval = milliseconds;
    restart();
}

void Timer::setEnabled(bool enabled)
{
    const bool wasEnabled = m_enabled;
    m_enabled = enabled;
    if (!enabled)
        m_timer.stop();
    else if (!wasEnabled)
        restart();
}

void Timer::restart()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval, Qt::PreciseTimer, this);
        ++m_countdowns;
    }
}

void Timer::stop()
{
    m_enabled = false;
    m_timer.stop();
    m_handler = nullptr;
}

void Timer::tickForTesting()
{
    if (!m_enabled || m_interval == 0)
        return;
    deliver();
}

void Timer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    deliver();
}

void Timer::deliver()
{
    if (!m_handler)
        return;
    // The handler may destroy this timer's window (and so this timer): keep
    // a copy of the handler for the duration of the call.
    const std::function<void()> handler = m_handler;
    runHandler(handler);
}

} // namespace platform
