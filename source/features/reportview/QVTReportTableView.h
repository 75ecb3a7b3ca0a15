#pragma once

#include "QVTReportTableCellRange.h"

#include <QPoint>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QVTReportTable;
class QVTReportTableLayoutInfo;

// Shows one piece of a report table: its title, header and rows. The cells
// a data source makes active are underlined under the mouse with the
// pointing hand and clicked through to the data source; dragging the piece
// out, or copying, gives the whole table as tab-separated text.
class QVTReportTableView : public QWidget
{
    Q_OBJECT

public:
    // The table must outlive the view.
    QVTReportTableView(QVTReportTable &table, std::shared_ptr<QVTReportTableLayoutInfo> piece, QSizeF scale,
                       QWidget *parent = nullptr);
    ~QVTReportTableView() override;

    QVTReportTable &table() const { return m_table; }
    const std::shared_ptr<QVTReportTableLayoutInfo> &layoutInfo() const { return m_piece; }
    quint64 staringRow() const;
    quint64 numRows() const;

    // The cells lit under the mouse, rows counted in this piece.
    const QVTReportTableCellRange &activeRange() const { return m_activeRange; }
    // The one-cell range at a piece cell made into what the table lights up
    // with it, clipped to this piece.
    QVTReportTableCellRange activeCellRangeForProposedRange(const QVTReportTableCellRange &proposed) const;

    // The whole table's tab-separated text onto the clipboard.
    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointF piecePoint(QPointF widgetPoint) const;
    void setActiveRange(const QVTReportTableCellRange &range);
    void startDrag();

    QVTReportTable &m_table;
    std::shared_ptr<QVTReportTableLayoutInfo> m_piece;
    QSizeF m_scale;
    QVTReportTableCellRange m_activeRange{};
    QPoint m_pressPosition;
    bool m_pressed = false;
};
