/*
 * Joins a container's own run with the loads of its embedded objects, so that waiting loaders are
 * told only when both are through. One counter holds what is outstanding; the end of the run and
 * embeddedLoadDidEnd both lower it through loadDidEnd.
 */
#include "QVTReportContainerLoad.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"

#include <algorithm>

QVTReportContainerLoad::QVTReportContainerLoad(QVTReportCoordinatorDataSource &container,
                                               QVTReportCoordinatorDataLoading &containerAsLoader,
                                               QVTReportPassRun::Steps runSteps, Embedded embedded)
    : m_containerAsLoader(containerAsLoader), m_embedded(std::move(embedded)),
      m_run(container, [&] {
          // Set before the steps move into m_run, replacing any callback passed in. It captures
          // this, so the object must stay at its address.
          runSteps.runDidEnd = [this] { loadDidEnd(); };
          return std::move(runSteps);
      }())
{
}

bool QVTReportContainerLoad::loadDataForLoader(const QVTReportCoordinatorDataLoading &loader, const QString &reportId)
{
    if (hasResults())
        return true;
    // Registered before the early return, so a loader that joins late is still notified.
    m_run.addWaitingLoader(loader);
    // The own results exist and only embedded loads are outstanding: they
    // go on; a new run would count every account twice.
    if (m_run.hasResults() && m_outstandingDataLoads > 0)
        return false;

    m_loadingObjects.clear();
    for (QVTReportCoordinatorDataSource *object : m_embedded.objects()) {
        // An object answering true has its data already and is not waited for.
        if (!object->reportCoordinatorLoaderLoadDataForReport(m_containerAsLoader, reportId))
            m_loadingObjects.push_back(object);
    }
    // One for the own run plus the objects still loading, so two of them give 3. It is set before
    // the pass is scheduled, whose end lowers it.
    m_outstandingDataLoads = 1 + int(m_loadingObjects.size());
    m_run.schedulePass();
    return false;
}

void QVTReportContainerLoad::invalidate(const QString &reportId)
{
    m_run.invalidate();
    m_loadingObjects.clear();
    m_outstandingDataLoads = 0;
    for (QVTReportCoordinatorDataSource *object : m_embedded.objects())
        object->reportCoordinatorLoaderInvalidateDataForReport(m_containerAsLoader, reportId);
}

void QVTReportContainerLoad::embeddedLoadDidEnd(const QVTReportCoordinatorDataSource &dataSource)
{
    // Objects not being waited for are ignored, so a repeated end, or one arriving after
    // invalidate, does not lower the counter.
    const auto found = std::find(m_loadingObjects.begin(), m_loadingObjects.end(), &dataSource);
    if (found == m_loadingObjects.end())
        return;
    m_loadingObjects.erase(found);
    loadDidEnd();
}

void QVTReportContainerLoad::loadDidEnd()
{
    --m_outstandingDataLoads;
    if (m_outstandingDataLoads <= 0)
        m_run.notifyWaitingLoaders();
}
