#pragma once

#include "QVTReportNotFound.h"

#include <QtGlobal>

// A rectangle of table cells: where it starts and how many columns and rows
// it covers. Data sources answer with it which cells react to the mouse.
struct QVTReportTableCellLocation
{
    quint64 column = 0;
    quint64 row = 0;
    friend bool operator==(const QVTReportTableCellLocation &, const QVTReportTableCellLocation &) = default;
};

struct QVTReportTableCellSpan
{
    quint64 width = 0;
    quint64 height = 0;
    friend bool operator==(const QVTReportTableCellSpan &, const QVTReportTableCellSpan &) = default;
};

struct QVTReportTableCellRange
{
    QVTReportTableCellLocation cellLocation;
    QVTReportTableCellSpan cellSpan;
    friend bool operator==(const QVTReportTableCellRange &, const QVTReportTableCellRange &) = default;
};

inline constexpr QVTReportTableCellLocation QVTReportTableCellLocationNotFound{QVTReportNotFound, QVTReportNotFound};
inline constexpr QVTReportTableCellRange QVTReportTableCellRangeEmpty{QVTReportTableCellLocationNotFound, {0, 0}};

constexpr QVTReportTableCellRange QVTReportTableCellRangeMake(quint64 column, quint64 row, quint64 width,
                                                              quint64 height)
{
    return QVTReportTableCellRange{{column, row}, {width, height}};
}

// An empty or not-found range contains nothing.
constexpr bool QVTReportTableCellRangeContainsColumnRow(quint64 column, quint64 row,
                                                        const QVTReportTableCellRange &range)
{
    const QVTReportTableCellLocation &at = range.cellLocation;
    const QVTReportTableCellSpan &span = range.cellSpan;
    if (at.row == QVTReportNotFound || at.column == QVTReportNotFound || span.height == 0 || span.width == 0)
        return false;
    return at.row <= row && row - at.row < span.height && at.column <= column && column - at.column < span.width;
}
