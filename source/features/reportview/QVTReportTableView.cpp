#include "QVTReportTableView.h"

#include "QVTReportTable.h"
#include "QVTReportTableLayoutInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

QVTReportTableView::QVTReportTableView(QVTReportTable &table, std::shared_ptr<QVTReportTableLayoutInfo> piece,
                                       QSizeF scale, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_piece(std::move(piece))
    , m_scale(scale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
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
    return QPointF(widgetPoint.x() * m_scale.width(), widgetPoint.y() * m_scale.height());
}

QVTReportTableCellRange QVTReportTableView::activeCellRangeForProposedRange(
    const QVTReportTableCellRange &proposed) const
{
    if (!m_table.respondsToActiveCells())
        return QVTReportTableCellRangeEmpty;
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
        answer.cellSpan.height = answer.cellSpan.height > before ? answer.cellSpan.height - before : 0;
        answer.cellLocation.row = 0;
    } else {
        answer.cellLocation.row -= staringRow();
    }
    return answer;
}

void QVTReportTableView::setActiveRange(const QVTReportTableCellRange &range)
{
    const bool lit = range.cellLocation.row != QVTReportNotFound && range.cellSpan.height > 0
                  && range.cellSpan.width > 0;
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
    const QRectF dirty(piecePoint(event->rect().topLeft()), piecePoint(event->rect().bottomRight() + QPoint(1, 1)));
    m_table.drawPiece(painter, *m_piece, m_activeRange, dirty);
}

void QVTReportTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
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
    if (QVTReportTableCellRangeContainsColumnRow(cell.column, cell.row, m_activeRange))
        return;
    setActiveRange(activeCellRangeForProposedRange(QVTReportTableCellRangeMake(cell.column, cell.row, 1, 1)));
}

void QVTReportTableView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
    }
}

void QVTReportTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (!wasPressed || event->button() != Qt::LeftButton)
        return;
    const QVTReportTableCellLocation cell = m_table.cellForPoint(*m_piece, piecePoint(event->position()));
    if (cell.row == QVTReportNotFound)
        return;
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
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QVTReportTableView::copy()
{
    QApplication::clipboard()->setText(m_table.tabularText());
}

void QVTReportTableView::startDrag()
{
    setActiveRange(QVTReportTableCellRangeEmpty);
    auto *mime = new QMimeData;
    mime->setText(m_table.tabularText());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap image = grab();
    if (!image.isNull()) {
        QPixmap faded(image.size());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, image);
        painter.end();
        drag->setPixmap(faded);
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    drag->exec(Qt::CopyAction);
}
