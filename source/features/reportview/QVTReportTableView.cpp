/*
 * Shows one piece of a table, a run of its rows, and lets the mouse and the keys light and open
 * its cells. Rows held here count from the piece's first row, while the table counts through all
 * its pieces; staringRow is the difference. Points are converted between widget and piece units by
 * the scale. m_activeRange belongs to the mouse and m_keyCell to the keys, and m_showsKeys
 * together with the focus decides which is painted. At a piece's edge, Up and Down hand the keys
 * to the neighbouring view.
 */
#include "QVTReportTableView.h"

#include "QVTReportKeyFocus.h"
#include "QVTReportTable.h"
#include "QVTReportTableLayoutInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QVTReportTableView::QVTReportTableView(QVTReportTable &table, std::shared_ptr<QVTReportTableLayoutInfo> piece,
                                       QSizeF scale, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_piece(std::move(piece))
    , m_scale(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    // One Tab stop per table that opens anything, at its first piece; the
    // arrows go on into the pieces of the pages after it.
    setFocusPolicy(m_table.respondsToActiveCells() && m_piece->staringRow() == 0 ? Qt::StrongFocus : Qt::ClickFocus);
}

QVTReportTableView::~QVTReportTableView() = default;

quint64 QVTReportTableView::staringRow() const
{
    return m_piece->staringRow();
}

quint64 QVTReportTableView::numRows() const
{
    return m_piece->numRows();
}

QPointF QVTReportTableView::piecePoint(QPointF widgetPoint) const
{
    // At a scale of 1.35 the widget point (100, 20) is (135, 27) in the piece.
    return QPointF(widgetPoint.x() * m_scale.width(), widgetPoint.y() * m_scale.height());
}

QVTReportTableCellRange QVTReportTableView::activeCellRangeForProposedRange(
    const QVTReportTableCellRange &proposed) const
{
    if (!m_table.respondsToActiveCells())
        return QVTReportTableCellRangeEmpty;
    // The not-found mark must come back unshifted: adding the first row to it would make it look
    // like a real row. The table's answer is checked for the same reason before its row is
    // shifted.
    if (proposed.cellLocation.row == QVTReportNotFound)
        return proposed;
    QVTReportTableCellRange asked = proposed;
    asked.cellLocation.row += staringRow();
    QVTReportTableCellRange answer = m_table.activeCellRangeForProposedRange(asked);
    if (answer.cellLocation.row == QVTReportNotFound)
        return answer;
    if (answer.cellLocation.row < staringRow()) {
        // Started on an earlier page: the part on this piece.
        const quint64 before = staringRow() - answer.cellLocation.row;
        // With a piece that starts at row 10 and an answer of 4 rows from row 8, before is 2,
        // which leaves 2 rows from row 0. The subtraction is unsigned, so the comparison comes
        // first; a range that ends before this piece gets height 0.
        answer.cellSpan.height = answer.cellSpan.height > before ? answer.cellSpan.height - before : 0;
        answer.cellLocation.row = 0;
    } else {
        // Only the start is fitted to the piece; a range that runs past its last row keeps its
        // height.
        answer.cellLocation.row -= staringRow();
    }
    return answer;
}

QRect QVTReportTableView::widgetRect(const QRectF &pieceRect) const
{
    // The inverse of piecePoint. Rounding goes outward, so no part of the rectangle is lost.
    return QRectF(pieceRect.x() / m_scale.width(), pieceRect.y() / m_scale.height(),
                  pieceRect.width() / m_scale.width(), pieceRect.height() / m_scale.height())
        .toAlignedRect();
}

std::optional<QVTReportTableCellRange> QVTReportTableView::keyRangeAt(quint64 column, quint64 row) const
{
    const quint64 columns = std::min(m_table.numColumns(), quint64(m_piece->columnWidths().size()));
    if (row >= numRows() || column >= columns)
        return std::nullopt;
    const QVTReportTableCellRange range = activeCellRangeForProposedRange(QVTReportTableCellRangeMake(column, row, 1, 1));
    // The table may answer with an empty range or one that lies elsewhere. The keys can stand on a
    // cell only if the range it gets covers it.
    if (!QVTReportTableCellRangeContainsColumnRow(column, row, range))
        return std::nullopt;
    return range;
}

QVTReportTableCellRange QVTReportTableView::keyRange() const
{
    if (!m_keyCell)
        return QVTReportTableCellRangeEmpty;
    // Asked from the table at each call, so the range follows the table if its active cells
    // change.
    return keyRangeAt(m_keyCell->column, m_keyCell->row).value_or(QVTReportTableCellRangeEmpty);
}

std::optional<QVTReportTableCellLocation> QVTReportTableView::firstKeyCell(quint64 column, bool fromTop) const
{
    const quint64 rows = numRows();
    for (quint64 step = 0; step < rows; ++step) {
        // With 6 rows and fromTop false, steps 0, 1 and 2 look at rows 5, 4 and 3.
        const quint64 row = fromTop ? step : rows - 1 - step;
        // The column the keys were in, else the row's first.
        for (const quint64 each : {column, quint64(0)})
            if (keyRangeAt(each, row))
                return QVTReportTableCellLocation{each, row};
    }
    return std::nullopt;
}

bool QVTReportTableView::moveKeyCell(int rows, int columns)
{
    if (!m_keyCell) {
        // The first step only places the keys: from the top for down or right, from the bottom for
        // up or left.
        m_keyCell = firstKeyCell(0, rows >= 0 && columns >= 0);
        keyCellChanged();
        return m_keyCell.has_value();
    }
    const QVTReportTableCellRange current = keyRange();
    const QVTReportTableCellLocation from = *m_keyCell;
    const auto moveTo = [this](QVTReportTableCellLocation cell) {
        m_keyCell = cell;
        keyCellChanged();
        return true;
    };
    // The row counter is signed, so a step up from row 0 gives -1 and ends the loop; an unsigned
    // one would wrap round to a huge row.
    if (rows != 0) {
        // Past the rows lit with this one (a line item's two rows) to the
        // next that lights up, in this column or else at the row's start.
        for (qint64 row = qint64(from.row) + rows; row >= 0 && quint64(row) < numRows(); row += rows) {
            // With the keys on row 2 and rows 2 and 3 lit together, a step down finds the current
            // range again at row 3 and goes on to row 4.
            for (const quint64 column : {from.column, quint64(0)}) {
                const std::optional<QVTReportTableCellRange> range = keyRangeAt(column, quint64(row));
                if (range && *range != current)
                    return moveTo({column, quint64(row)});
                // The column does light up here, but with the range being left, so the row's start
                // is not tried.
                if (range)
                    break;
            }
        }
        return false;
    }
    const quint64 last = std::min(m_table.numColumns(), quint64(m_piece->columnWidths().size()));
    // The test for a step of 0 is needed: without it the loop would stay on the starting column
    // forever.
    for (qint64 column = qint64(from.column) + columns; columns != 0 && column >= 0 && quint64(column) < last;
         column += columns) {
        const std::optional<QVTReportTableCellRange> range = keyRangeAt(quint64(column), from.row);
        if (range && *range != current)
            return moveTo({quint64(column), from.row});
    }
    return false;
}

QVTReportTableCellRange QVTReportTableView::wholeRangeAt(const QVTReportTableCellLocation &cell) const
{
    // Goes to the table directly, in the table's own row count and not cut to this piece, so that
    // two pieces can compare a range that spans their page break.
    return m_table.activeCellRangeForProposedRange(QVTReportTableCellRangeMake(cell.column, staringRow() + cell.row, 1, 1));
}

bool QVTReportTableView::takeKeysAt(quint64 column, bool fromTop, const QVTReportTableCellRange &leaving)
{
    // If rows 8 to 11 light together and the page breaks after row 9, keys going down from row 9
    // enter at row 10, find the range they just left and move on to row 12.
    m_keyCell = firstKeyCell(column, fromTop);
    // Rows lit together across the page break are one stop: the keys that
    // were on them go on past them.
    if (m_keyCell && wholeRangeAt(*m_keyCell) == leaving && !moveKeyCell(fromTop ? 1 : -1, 0))
        m_keyCell.reset();
    // With no cell to stand on the piece refuses the keys, and the caller keeps the focus.
    if (!m_keyCell)
        return false;
    // The key cell is set before the focus moves, so focusInEvent keeps it and does not choose a
    // first one.
    setFocus(Qt::OtherFocusReason);
    keyCellChanged();
    return true;
}

void QVTReportTableView::openKeyCell()
{
    // A height of 0 means the table lights nothing at this cell now, so there is nothing to open.
    if (!m_keyCell || keyRange().cellSpan.height == 0)
        return;
    // The data source may push a drill-down that replaces this view.
    m_table.didClickOnActiveColumn(m_keyCell->column, staringRow() + m_keyCell->row, this);
    update();
}

QVTReportTableView *QVTReportTableView::neighbourPiece(bool below) const
{
    // For a piece with rows 10 to 19, the piece below starts at row 20, and the one above has a
    // first row and row count that add up to 10.
    const quint64 edge = below ? staringRow() + numRows() : staringRow();
    // The search covers the whole window, since pieces on different pages need not share a parent.
    for (QVTReportTableView *other : window()->findChildren<QVTReportTableView *>()) {
        if (other == this || &other->table() != &m_table || !other->isVisible())
            continue;
        if (below ? other->staringRow() == edge : other->staringRow() + other->numRows() == edge)
            return other;
    }
    return nullptr;
}

void QVTReportTableView::keyCellChanged()
{
    // Needed for a cleared key cell too, to take the old mark away.
    update();
    if (m_keyCell)
        QVTReportKeyFocus::reveal(this, widgetRect(m_table.frameOfRange(*m_piece, keyRange())));
}

void QVTReportTableView::setActiveRange(const QVTReportTableCellRange &range)
{
    // A range cut down to height 0 still has a location, so the size is tested as well.
    const bool lit = range.cellLocation.row != QVTReportNotFound && range.cellSpan.height > 0
                  && range.cellSpan.width > 0;
    // The cursor is set before the check for an equal range, and so is right even when nothing
    // needs painting.
    if (lit)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (range == m_activeRange)
        return;
    m_activeRange = range;
    update();
}

void QVTReportTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1 / m_scale.width(), 1 / m_scale.height());
    // QRect's bottomRight lies one pixel inside the edge: a rectangle from 0 with width 100 ends
    // at 99. Adding (1, 1) makes the dirty area reach its full extent in piece units.
    const QRectF dirty(piecePoint(event->rect().topLeft()), piecePoint(event->rect().bottomRight() + QPoint(1, 1)));
    // While the keys are used, the key's range; else what the mouse is over.
    const bool keyed = hasFocus() && m_showsKeys && m_keyCell;
    m_table.drawPiece(painter, *m_piece, keyed ? keyRange() : m_activeRange, dirty);
    if (keyed) {
        QPainterPath mark;
        mark.addRect(m_table.frameOfRange(*m_piece, keyRange()).adjusted(0.5, 0.5, -0.5, -0.5));
        QVTReportKeyFocus::drawMark(painter, mark, palette());
    }
}

void QVTReportTableView::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer moved: the mouse is in use again.
    if (event->position() != m_lastPointer && m_showsKeys) {
        m_showsKeys = false;
        update();
    }
    m_lastPointer = event->position();
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, so that no further move starts a second one and no
        // release is taken for a click.
        m_pressed = false;
        startDrag();
        return;
    }
    const QVTReportTableCellLocation cell = m_table.cellForPoint(*m_piece, piecePoint(event->position()));
    if (cell.row == QVTReportNotFound) {
        if (m_activeRange.cellLocation.row != QVTReportNotFound)
            setActiveRange(QVTReportTableCellRangeEmpty);
        return;
    }
    // Both sides count rows from the piece's start. While the pointer stays in the lit range the
    // table need not be asked again.
    if (QVTReportTableCellRangeContainsColumnRow(cell.column, cell.row, m_activeRange))
        return;
    setActiveRange(activeCellRangeForProposedRange(QVTReportTableCellRangeMake(cell.column, cell.row, 1, 1)));
}

void QVTReportTableView::mousePressEvent(QMouseEvent *event)
{
    // The mouse reason keeps focusInEvent from choosing a first cell; the cell under the pointer
    // is taken below instead.
    setFocus(Qt::MouseFocusReason);
    m_showsKeys = false;
    // The keys go on from a cell that was clicked.
    const QVTReportTableCellLocation cell = m_table.cellForPoint(*m_piece, piecePoint(event->position()));
    if (cell.row != QVTReportNotFound && keyRangeAt(cell.column, cell.row)) {
        m_keyCell = cell;
        update();
    }
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
}

void QVTReportTableView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared for any button. A release with no press before it, or after a drag, does nothing.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (!wasPressed || event->button() != Qt::LeftButton)
        return;
    const QVTReportTableCellLocation cell = m_table.cellForPoint(*m_piece, piecePoint(event->position()));
    if (cell.row == QVTReportNotFound)
        return;
    // A click opens what is already lit. On a cell that is not, it asks the table and lights the
    // answer, and a further click there opens it.
    if (QVTReportTableCellRangeContainsColumnRow(cell.column, cell.row, m_activeRange)) {
        m_table.didClickOnActiveColumn(cell.column, staringRow() + cell.row, this);
        update();
        return;
    }
    m_activeRange = activeCellRangeForProposedRange(QVTReportTableCellRangeMake(cell.column, cell.row, 1, 1));
    update();
}

void QVTReportTableView::leaveEvent(QEvent *)
{
    if (m_activeRange.cellLocation.row != QVTReportNotFound)
        setActiveRange(QVTReportTableCellRangeEmpty);
    unsetCursor();
}

void QVTReportTableView::keyPressEvent(QKeyEvent *event)
{
    // Checked before the cells are asked about, so copying also works for a table that opens
    // nothing.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && m_table.respondsToActiveCells()) {
        m_showsKeys = true;
        switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const bool down = event->key() == Qt::Key_Down;
            // The piece's own rows come first; the neighbour is asked only when no further row
            // lights up here.
            if (moveKeyCell(down ? 1 : -1, 0))
                return;
            QVTReportTableView *next = neighbourPiece(down);
            // A failed move leaves m_keyCell as it was. If there is none, the neighbour gets
            // column 0 and an empty range.
            const QVTReportTableCellRange leaving = m_keyCell ? wholeRangeAt(*m_keyCell) : QVTReportTableCellRangeEmpty;
            if (next && next->takeKeysAt(m_keyCell ? m_keyCell->column : 0, down, leaving))
                return;
            break;
        }
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (moveKeyCell(0, event->key() == Qt::Key_Right ? 1 : -1))
                return;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (keyRange().cellSpan.height > 0) {
                openKeyCell();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Past the last row the page scrolls on, as without a table.
    QWidget::keyPressEvent(event);
}

void QVTReportTableView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The mark shows while the keys are used; a click puts the keys where it
    // lands, Tab on the first row (Shift+Tab the last).
    m_showsKeys = event->reason() != Qt::MouseFocusReason;
    if (event->reason() == Qt::MouseFocusReason) {
        update();
        return;
    }
    // A cell from an earlier visit, or one that takeKeysAt has just set, is kept.
    if (!m_keyCell)
        m_keyCell = firstKeyCell(0, event->reason() != Qt::BacktabFocusReason);
    update();
    if (m_keyCell)
        QVTReportKeyFocus::revealLater(this, widgetRect(m_table.frameOfRange(*m_piece, keyRange())));
}

void QVTReportTableView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Takes the mark away, as paintEvent draws it only with the focus. m_keyCell stays, so the
    // keys come back to the same cell.
    update();
}

void QVTReportTableView::copy()
{
    // The text comes from the table and not from the piece, so it does not depend on which page's
    // view has the focus.
    QApplication::clipboard()->setText(m_table.tabularText());
}

void QVTReportTableView::startDrag()
{
    // Cleared first because grab below paints the widget again, and the picture should not show
    // the lit range.
    setActiveRange(QVTReportTableCellRangeEmpty);
    auto *mime = new QMimeData;
    mime->setText(m_table.tabularText());
    auto *drag = new QDrag(this);
    // The drag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(mime);
    QPixmap image = grab();
    if (!image.isNull()) {
        QPixmap faded(image.size());
        // A new pixmap has undefined content; without this fill the picture drawn at 0.8 opacity
        // would mix with it.
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, image);
        // The painter has to let go of the pixmap before it is handed to the drag.
        painter.end();
        drag->setPixmap(faded);
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}
