#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>

namespace platform {

// A window's timer: ticks once every Interval milliseconds while Enabled.
// Unlike a plain QTimer, an interval of 0 never ticks. Setting the interval,
// or enabling a disabled timer, starts a fresh interval. Ticks arrive
// through the event loop and run as event handlers (one at a time, errors
// reported), so a tick never runs inside another handler except in a
// message-loop pass.
class Timer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxInterval = 65535;

    explicit Timer(QObject *parent = nullptr);

    [[nodiscard]] int interval() const noexcept { return m_interval; }
    // Error 380 for an interval outside 0..65535.
    void setInterval(int milliseconds);
    [[nodiscard]] bool enabled() const noexcept { return m_enabled; }
    void setEnabled(bool enabled);

    // The tick handler.
    void onTick(std::function<void()> handler) { m_handler = std::move(handler); }

    // Test seam, as tests never wait for real time: whether a countdown to
    // the next tick runs (enabled, interval > 0), how many were started (a
    // change starts a fresh one), and one tick delivered now as the event
    // loop would when the interval elapses (nothing happens while the timer
    // would not tick).
    [[nodiscard]] bool isCounting() const { return m_timer.isActive(); }
    [[nodiscard]] int countdownsStarted() const noexcept { return m_countdowns; }
    void tickForTesting();

    // Stops the timer for good (its window is being unloaded).
    void stop();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void restart();
    void deliver();

    QBasicTimer m_timer;
    std::function<void()> m_handler;
    int m_interval = 0;
    bool m_enabled = true;
    int m_countdowns = 0;
};

} // namespace platform
