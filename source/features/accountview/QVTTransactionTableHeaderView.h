#pragma once

#include "QVTTransactionTableHeaderCell.h"
#include "QVTTransactionTableHeaderClickTracker.h"

#include <QHeaderView>

#include <functional>

// The register's column header: two rows of small segments over its last
// section, each standing above the field it names, drawn from the header
// cell's draw plan (titles, the cleared picture, the sort indicator on the
// sorted field, the pressed look while a press is held on a field). Other
// sections are plain header sections.
//
// A press on the last section belongs to the header cell: it never reaches
// the base class, and a press and release over the same field that takes
// clicks is one fieldClicked.
class QVTTransactionTableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit QVTTransactionTableHeaderView(QWidget *parent = nullptr);

    // The table controller keeps its layout helper and sort state current,
    // then updates the viewport.
    QVTTransactionTableHeaderCell &headerCell() { return m_headerCell; }
    const QVTTransactionTableHeaderCell &headerCell() const { return m_headerCell; }

    // Whether a press on the field starts a click; unset: every field does.
    std::function<bool(int field)> willClickField = &QVTTransactionTableHeaderCell::isClickableField;

    // The last section in viewport coordinates: the header cell's frame.
    QRectF headerCellFrame() const;

    // Twice the height of one header row, less the point they share.
    QSize sizeHint() const override;
    // The height of one header row.
    static constexpr double standardRowHeight() { return QVTTransactionTableHeaderCell::kDefaultHeaderRowHeight; }

Q_SIGNALS:
    void fieldClicked(int field);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

public:
    // The full title of the segment at the point when its caption does not
    // fit its segment and is drawn shortened; empty otherwise.
    QString cutTitleAt(const QPoint &point) const;
    // The segment's title as drawn: cut with an ellipsis where it does not
    // fit between the style's margins (and the sort indicator).
    QString shownTitle(const QVTTransactionTableHeaderSegment &segment) const;

private:
    int headerCellSection() const { return count() - 1; }
    bool pressHeaderCell(QMouseEvent *event);
    void paintSegment(QPainter *painter, const QVTTransactionTableHeaderSegment &segment, int logicalIndex) const;

    // Drawing sets the shared helper's width, as hit tests expect.
    mutable QVTTransactionTableHeaderCell m_headerCell;
    QVTTransactionTableHeaderClickTracker m_tracker;
    // The cell's frame while a press is held on it.
    QRectF m_trackingFrame;
    bool m_ownsPress = false;
};
