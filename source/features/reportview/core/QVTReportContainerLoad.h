#pragma once

#include "QVTReportPassRun.h"

#include <functional>
#include <vector>

class QVTReportCoordinatorDataLoading;
class QVTReportCoordinatorDataSource;

// The loading of a data class that embeds others and shows their regions in
// its own report: its own run, one account per turn, and a load of each
// embedded object. The loaders that asked are told once, after the run and
// every embedded load have ended, in whichever order they end.
//
// The container is the loader of its embedded objects; it hands their
// notices to embeddedLoadDidEnd.
class QVTReportContainerLoad
{
public:
    struct Embedded
    {
        // The embedded objects, made when missing; asked on every request
        // that finds no results.
        std::function<std::vector<QVTReportCoordinatorDataSource *>()> objects;
    };

    // `runSteps` are those of the container's own run; its end-of-run
    // notice is taken over here.
    QVTReportContainerLoad(QVTReportCoordinatorDataSource &container, QVTReportCoordinatorDataLoading &containerAsLoader,
                           QVTReportPassRun::Steps runSteps, Embedded embedded);
    QVTReportContainerLoad(const QVTReportContainerLoad &) = delete;
    QVTReportContainerLoad &operator=(const QVTReportContainerLoad &) = delete;

    // True when every result exists; else `loader` is told when they do.
    bool loadDataForLoader(const QVTReportCoordinatorDataLoading &loader, const QString &reportId);
    // Forgets the own run and invalidates the embedded objects;
    // the waiting loaders stay and are told after the next load.
    void invalidate(const QString &reportId);
    // An embedded object's notice; a notice of any other object is ignored.
    void embeddedLoadDidEnd(const QVTReportCoordinatorDataSource &dataSource);

    bool hasResults() const { return m_run.hasResults() && m_outstandingDataLoads <= 0; }
    bool isRunning() const { return m_run.isRunning(); }
    int outstandingDataLoads() const { return m_outstandingDataLoads; }

private:
    void loadDidEnd();

    QVTReportCoordinatorDataLoading &m_containerAsLoader;
    Embedded m_embedded;
    std::vector<const QVTReportCoordinatorDataSource *> m_loadingObjects;
    int m_outstandingDataLoads = 0;
    QVTReportPassRun m_run;
};
