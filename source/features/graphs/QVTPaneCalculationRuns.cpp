#include "QVTPaneCalculationRuns.h"

QVTPaneCalculationRuns::~QVTPaneCalculationRuns()
{
    m_alive.reset(); // a run's end that arrives later finds no one
    m_running.clear();
}

bool QVTPaneCalculationRuns::mayStart()
{
    if (m_outstanding == 0)
        return true;
    m_needsToRun = true;
    return false;
}

bool QVTPaneCalculationRuns::didFinish(const void *run)
{
    if (m_outstanding > 0)
        --m_outstanding;
    // The observer goes once the handler that called this has returned.
    QMetaObject::invokeMethod(&m_context, [this, run] { m_running.erase(run); }, Qt::QueuedConnection);
    return m_outstanding == 0 && m_needsToRun;
}
