#pragma once

#include "QVTExpenseTableCategoryInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QVTReportTable;

// The interval columns one table of the timeline shows.
struct QVTExpenseTableDataRange
{
    quint64 location = 0;
    quint64 length = 0;
    friend bool operator==(const QVTExpenseTableDataRange &, const QVTExpenseTableDataRange &) = default;
};

// One table of the timeline: which interval columns it shows and, once the
// report engine asked for it, the table object it serves and its region id.
// Every manager of one load shares the same rows and labels.
struct QVTExpenseTableDataReportTableManager
{
    std::shared_ptr<const QList<QVTExpenseTableCategoryInfo>> categoryInfos;
    QVTExpenseTableDataRange dataRange;
    QStringList headerLabels; // of every interval, not only this table's
    std::shared_ptr<QVTReportTable> reportTable;
    QString reportObjectID;

    // The labels of this table's own columns.
    QStringList rangeLabels() const
    {
        return headerLabels.mid(qsizetype(dataRange.location), qsizetype(dataRange.length));
    }
};
