#pragma once

#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

// One label of the template list's header as a widget paints it.
struct QVTTransactionTemplateHeaderSegment
{
    int field = 0;  // 0: the column's plain title (no layout helper)
    QRectF rect;
    QString label;
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool highlighted = false;  // the sort field: drawn highlighted with the indicator
    bool ascending = true;     // the indicator's direction
    bool pressed = false;      // under the pressed mouse button
};

// The template list's two-row header without a widget. Fields 1 to 5 stand
// in the upper row above the picture, date, payee, withdrawal and deposit;
// 6 to 10 in the lower row above the picture, type, category, memo and
// account (0 is none). A header widget paints the draw plan and hit-tests
// through fieldForPoint; the table controller keeps the layout helper (a
// copy of the editor's at offset 0), the sort field and direction current.
//
// Copies share the layout helper: drawing sets its width to the drawn
// frame's, so hit tests between two draws use the width of the last draw.
class QVTTransactionTemplateTableHeaderViewCell
{
public:
    static constexpr int kLastField = 10;
    static constexpr double kDefaultHeaderRowHeight = 17;
    // Every label is this high, whatever the row's height.
    static constexpr double kLabelHeight = 17;

    explicit QVTTransactionTemplateTableHeaderViewCell(const QString &title = QString());

    // The column's title, drawn in both rows while there is no layout helper.
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const std::shared_ptr<QVTTransactionTemplateEditorLayoutHelper> &layoutHelper() const { return m_layoutHelper; }
    void setLayoutHelper(std::shared_ptr<QVTTransactionTemplateEditorLayoutHelper> helper)
    {
        m_layoutHelper = std::move(helper);
    }
    int highlightField() const { return m_highlightField; }
    void setHighlightField(int field) { m_highlightField = field; }
    int sortField() const { return m_sortField; }
    void setSortField(int field) { m_sortField = field; }
    bool sortAscending() const { return m_sortAscending; }
    void setSortAscending(bool ascending) { m_sortAscending = ascending; }

    // The height h of one header row (the cell's natural height); the lower
    // row starts h - 1 below the upper one, so the two share a point.
    double headerRowHeight() const { return m_headerRowHeight; }
    void setHeaderRowHeight(double height) { m_headerRowHeight = height; }

    // YES for every field number but 0.
    bool isFiledVisible(int field) const { return field != 0; }
    // The field's label rectangle in the cell frame; the null rectangle for
    // 0, numbers above 10, the picture fields 1 and 6 without pictures, and
    // while there is no layout helper.
    QRectF frameForField(int field, const QRectF &cellFrame) const;
    // The lowest-numbered field whose rectangle holds the point (left and top
    // edges inside, right and bottom edges outside); 0 when none does.
    int fieldForPoint(const QPointF &point, const QRectF &cellFrame) const;

    // The labels that drawing the cell frame paints, in field order; the
    // plain title in both rows while there is no layout helper. Sets the
    // shared helper's width to the frame's first, as drawing does.
    QList<QVTTransactionTemplateHeaderSegment> drawPlan(const QRectF &cellFrame);

    // The upper (1) or lower (2) row in the cell frame.
    QRectF rowFrame(int row, const QRectF &cellFrame) const;
    // Moved right by the row's x, onto the row's y, 17 high.
    static QRectF adjustRect(const QRectF &rect, const QRectF &rowRect);
    // 2 points wider.
    static QRectF adjustRectForNoFrameEditControl(const QRectF &rect);

    // The localised label; empty for the picture fields and 0.
    static QString labelForField(int field);
    // Right for "Withdrawal" and "Deposit", centred otherwise.
    static Qt::Alignment alignmentForField(int field);

private:
    QString m_title;
    std::shared_ptr<QVTTransactionTemplateEditorLayoutHelper> m_layoutHelper;
    int m_highlightField = 0;
    int m_sortField = 0;
    bool m_sortAscending = false;
    double m_headerRowHeight = kDefaultHeaderRowHeight;
};
