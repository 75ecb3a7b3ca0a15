#pragma once

#include "QVTReportCoordinatorDataLoading.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QVTAccount;
class QVTReportCoordinatorDataSource;

// How a report data class computes without holding up the window: a load
// request starts a run that handles one account per turn of the event loop,
// from the end of the list to its start, and every loader that asked while
// there were no results is told once when the run ends.
//
// The data class keeps its results and says whether they exist; the run
// keeps the accounts still to handle and the loaders waiting. Invalidation
// cancels the pass waiting to run but keeps the waiting loaders: they are
// told when the next run ends.
class QVTReportPassRun
{
public:
    struct Steps
    {
        // The accounts of a run, read once when it starts.
        std::function<std::vector<QVTAccount *>()> accounts;
        // One account's contribution to the results.
        std::function<void(QVTAccount *account)> processAccount;
        // After the last account, before the loaders are told (may be empty).
        std::function<void()> endOfRun;
        // Whether the class's results marker is set.
        std::function<bool()> hasResults;
        // Tells the waiting loaders; by default each one in turn. A
        // container replaces it with its own count of outstanding loads.
        std::function<void()> runDidEnd;
    };

    // `dataSource` is the data class that owns this run, the argument of
    // every notice sent to its loaders.
    QVTReportPassRun(QVTReportCoordinatorDataSource &dataSource, Steps steps);
    ~QVTReportPassRun();
    QVTReportPassRun(const QVTReportPassRun &) = delete;
    QVTReportPassRun &operator=(const QVTReportPassRun &) = delete;

    // True when the results exist; else starts the run, or goes on with the
    // one running, and tells `loader` when it ends.
    bool loadDataForLoader(const QVTReportCoordinatorDataLoading &loader);
    // The same for a container, which keeps its loaders itself.
    void schedulePass();
    // Cancels the waiting pass and forgets the accounts still to handle.
    void invalidate();

    bool isRunning() const { return m_accountsToProcess != nullptr; }
    bool hasResults() const { return !isRunning() && m_steps.hasResults(); }

    // Tells every waiting loader and forgets them.
    void notifyWaitingLoaders();
    void addWaitingLoader(const QVTReportCoordinatorDataLoading &loader);
    bool hasWaitingLoaders() const { return !m_waitingLoaders.empty(); }

private:
    void processMoreAccounts();

    QVTReportCoordinatorDataSource &m_dataSource;
    Steps m_steps;
    std::unique_ptr<std::vector<QVTAccount *>> m_accountsToProcess;
    std::vector<QVTReportCoordinatorDataLoading::WeakReference> m_waitingLoaders;
    QTimer m_pass;
};
