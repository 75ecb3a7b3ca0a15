#pragma once

#include "QVTTransactionEditorLayoutHelper.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

// One segment of the register header as a widget paints it.
struct QVTTransactionTableHeaderSegment
{
    int field = 0;  // 0: the column's plain title (no layout helper)
    QRectF rect;
    QString title;
    Qt::Alignment alignment = Qt::AlignHCenter;
    QString imageName;
    bool highlighted = false;  // carries the sort indicator
    bool ascending = true;     // the indicator's direction
    bool pressed = false;      // under the pressed mouse button
};

// The register's two-row column header without a widget: one segment over
// every field that the layout style shows, each standing above its field,
// numbered 1 to 22 (0 is none). A header widget paints its draw plan and
// hit-tests through it; the table controller keeps its layout helper, sort
// field and direction current.
//
// Copies share the layout helper: drawing sets its width to the drawn
// frame's, so hit tests between two draws use the widths of the last draw.
class QVTTransactionTableHeaderCell
{
public:
    static constexpr int kLastField = 22;
    static constexpr double kDefaultHeaderRowHeight = 17;

    explicit QVTTransactionTableHeaderCell(const QString &title = QString());

    // The column's title, drawn in both rows while there is no layout helper.
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const std::shared_ptr<QVTTransactionEditorLayoutHelper> &layoutHelper() const { return m_layoutHelper; }
    void setLayoutHelper(std::shared_ptr<QVTTransactionEditorLayoutHelper> helper) { m_layoutHelper = std::move(helper); }
    int highlightField() const { return m_highlightField; }
    void setHighlightField(int field) { m_highlightField = field; }
    int sortField() const { return m_sortField; }
    void setSortField(int field) { m_sortField = field; }
    bool sortAscending() const { return m_sortAscending; }
    void setSortAscending(bool ascending) { m_sortAscending = ascending; }

    // The height of one header row; the second row starts one point above
    // the first one's end.
    double headerRowHeight() const { return m_headerRowHeight; }
    void setHeaderRowHeight(double height) { m_headerRowHeight = height; }

    // The field's segment in the cell frame; the null rectangle for fields
    // outside 1 to 22 and while there is no layout helper.
    QRectF frameForField(int field, const QRectF &cellFrame) const;
    // Whether the field's segment is drawn and can be hit: per the layout
    // style's predicates; YES for numbers above 22, NO for 0 and below.
    bool isFiledVisible(int field) const;
    // The lowest-numbered visible field whose segment holds the point
    // (x <= p < maxX, y <= p < maxY); 0 when none does.
    int fieldForPoint(const QPointF &point, const QRectF &cellFrame) const;

    // The segments that drawing the cell frame paints, in field order; the
    // plain title in both rows while there is no layout helper. Sets the
    // shared helper's width to the frame's first, as drawing does.
    QList<QVTTransactionTableHeaderSegment> drawPlan(const QRectF &cellFrame);

    // Moved right by the frame's x, onto the frame's y, 17 high.
    static QRectF adjustRect(const QRectF &rect, const QRectF &frame);
    // 2 points wider.
    static QRectF adjustRectForNoFrameEditControl(const QRectF &rect);

    // The localised title; empty for fields without one.
    static QString titleForField(int field);
    // Right for the amount columns 9 to 12, centred otherwise.
    static Qt::Alignment alignmentForField(int field);
    // The cleared segment's picture; empty for the others.
    static QString imageNameForField(int field);
    // What the register answers before a click: the picture segments (1,
    // 14), the row-2 filler (22) and no field (0) do nothing.
    static bool isClickableField(int field);

private:
    // 1 or 2; the date, number and type move to row 2 when the type frame
    // lies above or below them.
    int rowForField(int field) const;
    QRectF rowFrame(int row, const QRectF &cellFrame) const;

    QString m_title;
    std::shared_ptr<QVTTransactionEditorLayoutHelper> m_layoutHelper;
    int m_highlightField = 0;
    int m_sortField = 0;
    bool m_sortAscending = true;
    double m_headerRowHeight = kDefaultHeaderRowHeight;
};
