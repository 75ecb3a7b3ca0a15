#pragma once

#include "QVTReportTableCellRange.h"

#include <QPoint>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QVTReportTable;
class QVTReportTableLayoutInfo;

// Shows one piece of a report table: its title, header and rows. The cells
// a data source makes active are underlined under the mouse with the
// pointing hand and clicked through to the data source; dragging the piece
// out, or copying, gives the whole table as tab-separated text.
//
// The same cells take the keys: Tab reaches the table's first piece, the
// arrows move from one active range to the next (on into the table's piece
// on the next or the last page), and Return opens what a click opens. The
// range the keys are on is underlined and framed while the piece has the
// focus.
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

    // The cell the keys are on, its row counted in this piece; none before
    // the keys first came here.
    const std::optional<QVTReportTableCellLocation> &keyCell() const { return m_keyCell; }
    // The cells lit with it; empty without one.
    QVTReportTableCellRange keyRange() const;
    // Moves the keys a row (down for a positive step) or a column (right)
    // to the next active range; false when there is none in this piece.
    bool moveKeyCell(int rows, int columns);
    // Puts the keys here on the first active range from the top (or from
    // the bottom) in the column, past the range (whole-table rows) the keys
    // leave on the piece before, and takes the focus; false when this piece
    // has none.
    bool takeKeysAt(quint64 column, bool fromTop, const QVTReportTableCellRange &leaving = QVTReportTableCellRangeEmpty);
    // What a click on the key cell does.
    void openKeyCell();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QPointF piecePoint(QPointF widgetPoint) const;
    QRect widgetRect(const QRectF &pieceRect) const;
    // The range lit with a piece cell, when it holds the cell.
    std::optional<QVTReportTableCellRange> keyRangeAt(quint64 column, quint64 row) const;
    // What the data source lights with a piece cell, in whole-table rows.
    QVTReportTableCellRange wholeRangeAt(const QVTReportTableCellLocation &cell) const;
    std::optional<QVTReportTableCellLocation> firstKeyCell(quint64 column, bool fromTop) const;
    // The piece of the same table on the next page (or the last one).
    QVTReportTableView *neighbourPiece(bool below) const;
    void keyCellChanged();
    void setActiveRange(const QVTReportTableCellRange &range);
    void startDrag();

    QVTReportTable &m_table;
    std::shared_ptr<QVTReportTableLayoutInfo> m_piece;
    QSizeF m_scale;
    QVTReportTableCellRange m_activeRange{};
    std::optional<QVTReportTableCellLocation> m_keyCell;
    // The focus came, or the piece was last used, by keys.
    bool m_showsKeys = false;
    QPointF m_lastPointer{-1, -1};
    QPoint m_pressPosition;
    bool m_pressed = false;
};
