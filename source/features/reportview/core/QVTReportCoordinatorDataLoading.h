#pragma once

#include <memory>

class QVTReportCoordinatorDataSource;

// Who asked a data source for its data and waits to hear that loading has
// ended: the coordinator, or a data class embedding others.
//
// A data source that keeps a waiting loader keeps its weakReference: the
// loader may be gone by the time the run ends (a report window closed while
// its data was still computing), and then there is nobody to tell.
class QVTReportCoordinatorDataLoading
{
public:
    using WeakReference = std::weak_ptr<QVTReportCoordinatorDataLoading *const>;

    virtual ~QVTReportCoordinatorDataLoading() = default;
    QVTReportCoordinatorDataLoading(const QVTReportCoordinatorDataLoading &) = delete;
    QVTReportCoordinatorDataLoading &operator=(const QVTReportCoordinatorDataLoading &) = delete;

    // Loading that `dataSource` answered as unfinished has finished.
    virtual void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) = 0;

    // Locks to this loader while it lives, to nothing afterwards.
    WeakReference weakReference() const { return m_self; }

protected:
    QVTReportCoordinatorDataLoading() : m_self(std::make_shared<QVTReportCoordinatorDataLoading *const>(this)) {}

private:
    std::shared_ptr<QVTReportCoordinatorDataLoading *const> m_self;
};

// Tells a loader kept by weak reference, when it is still there.
inline void qvtTellLoaderDone(const QVTReportCoordinatorDataLoading::WeakReference &loader,
                              QVTReportCoordinatorDataSource &dataSource)
{
    if (const auto alive = loader.lock())
        (*alive)->doneLoadingReportDataForDataSource(dataSource);
}
