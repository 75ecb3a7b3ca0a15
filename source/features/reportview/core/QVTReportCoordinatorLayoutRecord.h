#pragma once

#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportLayout.h"

#include <memory>

// One entry of a report window's drill-down history: a layout and the data
// source that fills it. The record owns the layout and shares the source
// with whoever made it (a report view keeps its root data object too). A
// record may hold no layout: a report type without one shows no pages.
class QVTReportCoordinatorLayoutRecord
{
public:
    QVTReportCoordinatorLayoutRecord(std::unique_ptr<QVTReportLayout> layout,
                                     std::shared_ptr<QVTReportCoordinatorDataSource> dataSource)
        : m_reportLayout(std::move(layout)), m_dataSource(std::move(dataSource))
    {
    }

    QVTReportLayout *reportLayout() const { return m_reportLayout.get(); }
    QVTReportCoordinatorDataSource *dataSource() const { return m_dataSource.get(); }
    const std::shared_ptr<QVTReportCoordinatorDataSource> &sharedDataSource() const { return m_dataSource; }

    // The layout's own id, null when there is no layout or it names none.
    QString reportLayoutId() const
    {
        return m_reportLayout && m_reportLayout->reportLayoutId() ? *m_reportLayout->reportLayoutId() : QString();
    }

private:
    std::unique_ptr<QVTReportLayout> m_reportLayout;
    std::shared_ptr<QVTReportCoordinatorDataSource> m_dataSource;
};
