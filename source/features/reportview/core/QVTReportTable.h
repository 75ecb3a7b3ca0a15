#pragma once

#include "QVTAttributedString.h"
#include "QVTReportObject.h"
#include "QVTReportTableCellRange.h"
#include "QVTReportTableDataSource.h"
#include "QVTReportTitlePrimitive.h"

#include <QList>
#include <QRectF>

#include <optional>

class QVTReportTableLayoutInfo;

// The report object of rows and columns of figures, split over as many
// pages as it needs. It asks its data source, which it does not
// own, for everything it shows; every page after the first repeats the
// title, as "%@ (Continued)", and the column header row.
class QVTReportTable : public QVTReportObject
{
public:
    explicit QVTReportTable(QString objectId);
    ~QVTReportTable() override;

    QVTReportTableDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(QVTReportTableDataSource *dataSource) { m_dataSource = dataSource; }

    // Re-titled on every use: the plain title before the first piece is
    // placed, the continued one after.
    QVTReportTitlePrimitive &titlePrimitive();
    quint64 numRowsLaidout() const { return m_numRowsLaidout; }

    // What the data source answers, with the table's defaults for what it
    // leaves out. Extents follow one rule for cells and headers: 0 covers
    // one column, and none reaches past the last column.
    quint64 numRows() const;
    quint64 numColumns() const;
    QString valueForColumn(quint64 column, quint64 row) const;
    QString headerValueForColumn(quint64 column) const;
    std::optional<QFont> valueFontForColumn(quint64 column, quint64 row) const;
    QColor valueColorForColumn(quint64 column, quint64 row) const;
    QColor cellBackgroundColorForColumn(quint64 column, quint64 row) const;
    QVTTextAlignment cellAlignmentForColumn(quint64 column, quint64 row) const;
    QVTTextAlignment headerAlignmentForColumn(quint64 column) const;
    quint64 columnExtentOfColumn(quint64 column, quint64 row) const;
    quint64 columnExtentOfHeaderColumn(quint64 column) const;
    double indentationForColumn(quint64 column, quint64 row) const;
    double lineThicknessForRow(quint64 row) const;
    double lineThicknessForColumn(quint64 column) const;
    bool respondsToActiveCells() const;
    QVTReportTableCellRange activeCellRangeForProposedRange(const QVTReportTableCellRange &proposed) const;
    void didClickOnActiveColumn(quint64 column, quint64 row, QObject *view);

    qreal columnHeaderRowHeight() const;
    qreal dataRowHeight() const;
    qreal tableTitleHeightForWidth(qreal width);
    qreal columnTitleHeightForWidth(qreal width) const;

    // Fixed widths (above 1) are whole points; shares (1 or less) split the
    // rest, less the right border, with cumulative rounding. Shares that sum
    // to 0 or less get no width.
    QList<double> columnWidthsForTableWidth(double width) const;
    // How many rows from numRowsLaidout fit into the size with the title
    // and the header; with `computeBreak` the line below counts and the data
    // source's break advice applies.
    quint64 numberOfRowsVisibleWithTableSize(QSizeF size, bool computeBreak);

    std::shared_ptr<QVTReportLayoutInfo> layoutInfoForSize(QSizeF size, qreal slopHeight) override;
    void placeLayoutInfo(QVTReportLayoutInfo &info) override;
    void drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const override;
    void invalidateLayout() override;

    // Draws a placed piece, the active cells underlined; cells outside
    // `dirty` are skipped (a null rectangle draws everything).
    void drawPiece(QPainter &painter, const QVTReportTableLayoutInfo &piece, const QVTReportTableCellRange &active,
                   const QRectF &dirty = QRectF()) const;
    // The cell of a placed piece under a point of it, the row counted in
    // the piece; not found off the rows and outside the columns.
    QVTReportTableCellLocation cellForPoint(const QVTReportTableLayoutInfo &piece, QPointF point) const;
    // The rectangle of a column in a piece of these widths, at a piece row.
    QRectF cellFrame(const QList<double> &columnWidths, qreal top, quint64 column, quint64 row) const;
    // The rectangle the cells of a range (rows counted in the piece) cover
    // in a placed piece, cut to its rows and columns; empty for a range
    // outside them.
    QRectF frameOfRange(const QVTReportTableLayoutInfo &piece, const QVTReportTableCellRange &range) const;

    // The whole table as tab-separated text: the header line, then every
    // row; a data source's own text replaces it.
    QString tabularText();

private:
    // The width each column's widest header and value takes as drawn,
    // insets and indents included; measured once per layout.
    const QList<double> &neededColumnWidths() const;

    QVTReportTableDataSource *m_dataSource = nullptr;
    mutable std::optional<QList<double>> m_neededWidths;
    std::optional<QVTReportTitlePrimitive> m_titlePrimitive;
    quint64 m_numRowsLaidout = 0;
};
