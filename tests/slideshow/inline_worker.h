#pragma once

#include "engine/show_worker.h"

#include <QPointer>
#include <deque>
#include <utility>

namespace slideshow_testing {

// The show's worker for tests: runs each job on the UI thread, at once
// (each slide tick then shows its picture before it returns, as if every
// decode were instant), or, while held, only when the test says, so that a
// test can act while a decode or a scan is under way.
class InlineWorker final : public engine::ShowWorker {
public:
    void post(QObject *receiver, Job job) override
    {
        m_pending.emplace_back(receiver, std::move(job));
        if (!m_held)
            runPending();
    }

    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        runPending();
    }
    [[nodiscard]] int pending() const { return static_cast<int>(m_pending.size()); }

    // Runs the jobs posted so far and delivers their results, in order; a
    // result whose receiver has gone is dropped, as the thread worker does.
    void runPending()
    {
        while (!m_pending.empty()) {
            auto [receiver, job] = std::move(m_pending.front());
            m_pending.pop_front();
            const Delivery delivery = job();
            if (receiver)
                delivery();
        }
    }

private:
    std::deque<std::pair<QPointer<QObject>, Job>> m_pending;
    bool m_held = false;
};

} // namespace slideshow_testing
