#pragma once

#include "QVTReportTableCellRange.h"
#include "QVTTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QObject;
class QVTReportTable;

// What a report table asks of the data class that fills it. Rows count the
// data rows of the whole table (0 is the first below the header), never the
// rows of one page. A call with a `respondsTo…` companion is optional: the
// table asks the companion first and uses its own default when it answers
// false.
class QVTReportTableDataSource
{
public:
    virtual ~QVTReportTableDataSource() = default;

    virtual QString titleForReportTable(QVTReportTable &table) = 0;
    virtual quint64 numberOfRowsInReportTable(QVTReportTable &table) = 0;
    virtual quint64 numberOfColumnsInReportTable(QVTReportTable &table) = 0;
    // Above 1: a width in points; 1 or less: a share of the width left over.
    virtual double reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth) = 0;
    // A column of a width in points that widens to its widest value, taking
    // the room from the shared columns first (their texts are cut instead).
    virtual bool reportTableColumnShowsItsValuesWhole(QVTReportTable &, quint64) { return false; }
    // A null string shows nothing.
    virtual QString reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row) = 0;
    virtual QString reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column) = 0;
    // An invalid colour leaves the cell unfilled.
    virtual QColor reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row) = 0;
    virtual QVTTextAlignment reportTableCellAlignmentForColumn(QVTReportTable &table, quint64 column, quint64 row) = 0;

    // None: the style's table value font and colour.
    virtual std::optional<QFont> reportTableValueFontForColumn(QVTReportTable &, quint64, quint64)
    {
        return std::nullopt;
    }
    virtual QColor reportTableValueColorForColumn(QVTReportTable &, quint64, quint64) { return QColor(); }

    virtual bool respondsToColumnExtentOfColumn() const { return false; }
    virtual quint64 reportTableColumnExtentOfColumn(QVTReportTable &, quint64, quint64) { return 1; }

    virtual bool respondsToIndentationForColumn() const { return false; }
    virtual double reportTableIndentationForColumn(QVTReportTable &, quint64, quint64) { return 0; }

    // The line above a row (the row count names the line below the last
    // row) and left of a column (the column count names the right border).
    virtual bool respondsToLineThicknessForRow() const { return false; }
    virtual double reportTableLineThicknessForRow(QVTReportTable &, quint64) { return 0.5; }
    virtual bool respondsToLineThicknessForColumn() const { return false; }
    virtual double reportTableLineThicknessForColumn(QVTReportTable &, quint64) { return 0.5; }

    // The cells that light up with the proposed one, or the empty range.
    virtual bool respondsToActiveCellRangeForProposedRange() const { return false; }
    virtual QVTReportTableCellRange reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                               const QVTReportTableCellRange &proposed)
    {
        return proposed;
    }

    // Only a source that takes clicks gives the table active cells at all.
    virtual bool respondsToDidClickOnActiveColumn() const { return false; }
    virtual void reportTableDidClickOnActiveColumn(QVTReportTable &, quint64, quint64, QObject *) {}

    // Page-break advice: the row that must begin the next page.
    virtual bool respondsToRegionBreakRowForRowIndex() const { return false; }
    virtual quint64 reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex, quint64) { return rowIndex; }

    virtual bool respondsToHeaderAlignmentForColumn() const { return false; }
    virtual QVTTextAlignment reportTableHeaderAlignmentForColumn(QVTReportTable &, quint64)
    {
        return QVTTextAlignment::Center;
    }

    virtual bool respondsToColumnExtentOfHeaderColumn() const { return false; }
    virtual quint64 reportTableColumnExtentOfHeaderColumn(QVTReportTable &, quint64) { return 1; }

    // A source's own text of the table for a copy or a drag; none: the
    // table's tab-separated text.
    virtual bool respondsToAddDataToPasteboard() const { return false; }
    virtual std::optional<QString> reportTableAddDataToPasteboard(QVTReportTable &) { return std::nullopt; }
};
