#pragma once

#include "QVTReportObject.h"
#include "QVTReportTableDataSource.h"

// The report object of rows and columns of figures, split over as many
// pages as it needs. It asks its data source, which it does not
// own, for everything it shows.
class QVTReportTable : public QVTReportObject
{
public:
    explicit QVTReportTable(QString objectId);
    ~QVTReportTable() override;

    QVTReportTableDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportTableDataSource *dataSource) { m_dataSource = dataSource; }

private:
    QVTReportTableDataSource *m_dataSource = nullptr;
};
