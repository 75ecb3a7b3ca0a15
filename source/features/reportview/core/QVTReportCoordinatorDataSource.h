#pragma once

#include "QVTAttributedString.h"

#include <QString>

#include <memory>
#include <optional>

class QVTReportCoordinator;
class QVTReportCoordinatorDataLoading;
class QVTReportObject;

// What every report data class answers to the coordinator that shows it: it
// computes its data on request, makes the report object of each region id
// it knows, and may give pages a header and a footer of its own.
//
// `reportId` is the shown layout's own id, null when the layout has none.
class QVTReportCoordinatorDataSource
{
public:
    virtual ~QVTReportCoordinatorDataSource() = default;

    // Drop everything computed and stop any run in progress, so that the
    // next load computes afresh.
    virtual void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                const QString &reportId) = 0;
    // True when the data is ready. False when it is still being computed:
    // the loader is then told doneLoadingReportDataForDataSource later.
    virtual bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                          const QString &reportId) = 0;
    // True for a data object that keeps nothing of the document it reads
    // once its data is dropped: each load finds what it shows by its ids,
    // through its data source. A drill-down history made of such objects
    // stays when a reload gives the report a new scratch-pad copy.
    virtual bool reportCoordinatorDataOutlivesItsDocumentCopy() const { return false; }

    // A new object for a region id, or null for an id this source does not
    // know (it is asked again at the next request).
    virtual std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                                   const QString &objectId) = 0;

    // The page header and footer are optional: a source that gives either
    // says so here, and may still answer none for a page. A source that
    // does not respond to the footer gets the coordinator's default.
    virtual bool respondsToHeaderForPageNumber() const { return false; }
    virtual std::optional<QVTAttributedString> reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &coordinator,
                                                                                     qsizetype pageNumber,
                                                                                     qsizetype lastPageNumber)
    {
        Q_UNUSED(coordinator);
        Q_UNUSED(pageNumber);
        Q_UNUSED(lastPageNumber);
        return std::nullopt;
    }
    virtual bool respondsToFooterForPageNumber() const { return false; }
    virtual std::optional<QVTAttributedString> reportCoordinatorFooterForPageNumber(QVTReportCoordinator &coordinator,
                                                                                     qsizetype pageNumber,
                                                                                     qsizetype lastPageNumber)
    {
        Q_UNUSED(coordinator);
        Q_UNUSED(pageNumber);
        Q_UNUSED(lastPageNumber);
        return std::nullopt;
    }
};
