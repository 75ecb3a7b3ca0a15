#pragma once

#include "notifications/ObserverToken.h"
#include "runloop/Operation.h"
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

// The background runs of one view of the pane: at most one at a time, the
// requests made meanwhile merged into one more after it, and each run's end
// handed to the view on the main thread while the view lives. A run ends on
// a worker, and a call queued on the view from there could meet it half
// destroyed: the call goes through the application instead, holding nothing
// but weak references, and finds out there whether this object still lives.
class QVTPaneCalculationRuns
{
public:
    QVTPaneCalculationRuns() = default;
    ~QVTPaneCalculationRuns();
    QVTPaneCalculationRuns(const QVTPaneCalculationRuns &) = delete;
    QVTPaneCalculationRuns &operator=(const QVTPaneCalculationRuns &) = delete;

    // False while a run is under way; the request is kept for after it.
    bool mayStart();

    // Queues the run; its end (also that of a run cancelled before it
    // started) calls `finished` on the main thread.
    template <typename Run>
    void start(mirvo::OperationQueue &queue, const std::shared_ptr<Run> &run,
               std::function<void(const std::shared_ptr<Run> &)> finished)
    {
        const std::weak_ptr<Run> weakRun = run;
        // The observer keeps the run until its token goes.
        m_running[run.get()] = run->addObserver(
            mirvo::OperationEvent::Finished, nullptr,
            [alive = std::weak_ptr<const bool>(m_alive), weakRun, run,
             finished = std::move(finished)](const std::shared_ptr<mirvo::Operation> &) {
                mirvo::performOnMainThread(
                    [alive, weakRun, finished] {
                        const auto ended = weakRun.lock();
                        if (!alive.expired() && ended)
                            finished(ended);
                    },
                    false);
            });
        ++m_outstanding;
        ++m_started;
        m_needsToRun = false;
        queue.addOperation(run);
    }

    // After the view took the run's end: true when a merged request is to
    // start now.
    bool didFinish(const void *run);

    quint64 outstanding() const { return m_outstanding; }
    bool needsToRun() const { return m_needsToRun; }
    // Runs started since this object was made.
    int started() const { return m_started; }

private:
    quint64 m_outstanding = 0;
    bool m_needsToRun = false;
    int m_started = 0;
    std::map<const void *, mirvo::ObserverToken> m_running;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    QObject m_context; // the queued removal of a run's observer goes with this object
};
