#include "QVTReportPassRun.h"

#include <algorithm>

QVTReportPassRun::QVTReportPassRun(QVTReportCoordinatorDataSource &dataSource, Steps steps)
    : m_dataSource(dataSource), m_steps(std::move(steps))
{
    m_pass.setSingleShot(true);
    m_pass.setInterval(0);
    QObject::connect(&m_pass, &QTimer::timeout, [this] { processMoreAccounts(); });
}

QVTReportPassRun::~QVTReportPassRun() = default;

bool QVTReportPassRun::loadDataForLoader(const QVTReportCoordinatorDataLoading &loader)
{
    if (hasResults())
        return true;
    addWaitingLoader(loader);
    schedulePass();
    return false;
}

void QVTReportPassRun::schedulePass()
{
    // A request during a run goes on with the accounts still to handle; only
    // the next pass is scheduled anew.
    m_pass.start();
}

void QVTReportPassRun::invalidate()
{
    m_pass.stop();
    m_accountsToProcess.reset();
}

void QVTReportPassRun::addWaitingLoader(const QVTReportCoordinatorDataLoading &loader)
{
    const auto reference = loader.weakReference();
    const bool waiting = std::any_of(m_waitingLoaders.begin(), m_waitingLoaders.end(), [&](const auto &kept) {
        return !kept.owner_before(reference) && !reference.owner_before(kept);
    });
    if (!waiting)
        m_waitingLoaders.push_back(reference);
}

void QVTReportPassRun::notifyWaitingLoaders()
{
    // A loader told may ask again at once; it then waits for a later run.
    const auto loaders = std::exchange(m_waitingLoaders, {});
    for (const auto &loader : loaders)
        qvtTellLoaderDone(loader, m_dataSource);
}

void QVTReportPassRun::processMoreAccounts()
{
    if (!m_accountsToProcess)
        m_accountsToProcess = std::make_unique<std::vector<QVTAccount *>>(m_steps.accounts());
    if (!m_accountsToProcess->empty()) {
        QVTAccount *account = m_accountsToProcess->back();
        m_steps.processAccount(account);
        // The step may have invalidated the run.
        if (m_accountsToProcess) {
            m_accountsToProcess->pop_back();
            m_pass.start();
        }
        return;
    }
    m_accountsToProcess.reset();
    if (m_steps.endOfRun)
        m_steps.endOfRun();
    if (m_steps.runDidEnd)
        m_steps.runDidEnd();
    else
        notifyWaitingLoaders();
}
