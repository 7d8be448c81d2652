#include "show_worker.h"

#include "platform/runtime/runtime.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace engine {
namespace {

ShowWorker *g_worker = nullptr;

// A job whose failure becomes a delivery that raises the same error on the
// UI thread, where the event guard reports it.
ShowWorker::Delivery runCatching(const ShowWorker::Job &job)
{
    try {
        return job();
    } catch (...) {
        return [error = std::current_exception()] { std::rethrow_exception(error); };
    }
}

} // namespace

ThreadWorker::ThreadWorker()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("show worker"));
}

ThreadWorker::~ThreadWorker()
{
    m_pool.waitForDone();
}

void ThreadWorker::post(QObject *receiver, Job job)
{
    using Watcher = QFutureWatcher<Delivery>;
    // The watcher belongs to the receiver: when the receiver goes, so does
    // the watcher, and the delivery with it.
    auto *watcher = new Watcher(receiver);
    QObject::connect(watcher, &Watcher::finished, receiver, [watcher] {
        const Delivery delivery = watcher->result();
        watcher->deleteLater();
        platform::runHandler(delivery);
    });
    watcher->setFuture(
        QtConcurrent::run(&m_pool, [job = std::move(job)] { return runCatching(job); }));
}

ShowWorker &showWorker()
{
    static ThreadWorker programWorker;
    return g_worker ? *g_worker : programWorker;
}

void setShowWorker(ShowWorker *worker)
{
    g_worker = worker;
}

} // namespace engine
