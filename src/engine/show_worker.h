#pragma once

#include <QObject>
#include <QThreadPool>
#include <functional>

namespace engine {

// Runs the show's slow work (decoding pictures, scanning the folder tree)
// away from the UI thread. A job runs on the worker and touches no window
// and no state of the program; it returns its delivery, which runs on the
// UI thread as an event handler (errors it raises are reported as any
// handler's are) and may use the job's result. A delivery whose receiver
// has gone by then is dropped. Jobs run one at a time, in the order they
// were posted, whoever posted them: the folder tree scan uses the program's
// numbered files, so two scans must never overlap.
class ShowWorker {
public:
    using Delivery = std::function<void()>;
    using Job = std::function<Delivery()>;

    ShowWorker() = default;
    virtual ~ShowWorker() = default;
    ShowWorker(const ShowWorker &) = delete;
    ShowWorker &operator=(const ShowWorker &) = delete;

    virtual void post(QObject *receiver, Job job) = 0;
};

// The worker of the program: one thread of its own.
class ThreadWorker final : public ShowWorker {
public:
    ThreadWorker();
    ~ThreadWorker() override;

    void post(QObject *receiver, Job job) override;

private:
    QThreadPool m_pool;
};

// The worker every show uses: the program's ThreadWorker unless another was
// put in its place (nullptr puts it back). setShowWorker is a test seam:
// tests run jobs at once or hold them.
[[nodiscard]] ShowWorker &showWorker();
void setShowWorker(ShowWorker *worker);

} // namespace engine
