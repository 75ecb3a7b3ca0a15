/*
 * Paints the two-row header from its cell's draw plan and feeds left-button presses, moves and
 * releases to the click tracker. The tracker works with the same cell and frame as the painting,
 * so what is hit matches what is seen. The layout helper behind the cell must hold the header's
 * width before a hit test, which is why both a resize and a press set it. Every tracked mouse
 * event asks for a repaint, since the pressed look is part of the draw plan.
 */
#include "QVTTransactionTemplateTableHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

QVTTransactionTemplateTableHeaderView::QVTTransactionTemplateTableHeaderView(
    QVTTransactionTemplateTableHeaderClickTracker::WillClick willClick,
    QVTTransactionTemplateTableHeaderClickTracker::DidClick didClick, QWidget *parent)
    : QWidget(parent), m_tracker(std::move(willClick), std::move(didClick))
{
    // The height is fixed once, from the row height the cell has at construction.
    setFixedHeight(sizeHint().height());
}

void QVTTransactionTemplateTableHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cell may have no layout helper, so the pointer is tested before each use.
    if (m_cell.layoutHelper())
        m_cell.layoutHelper()->setEditorWidth(width());
}

// A row height of 17 gives 2 * 17 - 1 = 33; a fraction is cut off.
QSize QVTTransactionTemplateTableHeaderView::sizeHint() const
{
    // Two rows sharing one point.
    return QSize(600, int(2 * m_cell.headerRowHeight() - 1));
}

void QVTTransactionTemplateTableHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
    gradient.setColorAt(1, QColor(0xdc, 0xdc, 0xdc));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(0xa8, 0xa8, 0xa8));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    for (const QVTTransactionTemplateHeaderSegment &segment : m_cell.drawPlan(cellFrame())) {
        // Pressed goes before highlighted, so the sorted field also shows that it is held down.
        if (segment.pressed)
            painter.fillRect(segment.rect, QColor(0xb8, 0xb8, 0xb8));
        else if (segment.highlighted)
            painter.fillRect(segment.rect, QColor(0xc6, 0xd8, 0xf0));
        if (segment.label.isEmpty())
            continue;
        font.setBold(segment.highlighted);
        painter.setFont(font);
        painter.setPen(Qt::black);
        QRectF textRect = segment.rect.adjusted(3, 0, -3, 0);
        if (segment.highlighted) {
            // The sort indicator at the label's right end, pointing the sort's way.
            const QRectF mark(segment.rect.right() - 10, segment.rect.center().y() - 3, 7, 6);
            // y grows downwards, so the ascending triangle has its base at mark.bottom() and its
            // tip at mark.top().
            QPolygonF triangle;
            if (segment.ascending)
                triangle << QPointF(mark.left(), mark.bottom()) << QPointF(mark.right(), mark.bottom())
                         << QPointF(mark.center().x(), mark.top());
            else
                triangle << mark.topLeft() << mark.topRight() << QPointF(mark.center().x(), mark.bottom());
            painter.setBrush(QColor(0x40, 0x40, 0x40));
            // The triangle is filled without an outline. The pen must be set again afterwards, or
            // the label would be drawn with no pen and stay invisible.
            painter.setPen(Qt::NoPen);
            painter.drawPolygon(triangle);
            painter.setPen(Qt::black);
            // Keeps the label clear of the mark: in a segment from 0 to 100 the text gets 3 to 87
            // and the triangle takes 90 to 97.
            textRect.adjust(0, 0, -10, 0);
        }
        painter.drawText(textRect, int(segment.alignment | Qt::AlignVCenter), segment.label);
    }
}

void QVTTransactionTemplateTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Hit tests use the helper's width: the header's own, also before a paint.
    if (m_cell.layoutHelper())
        m_cell.layoutHelper()->setEditorWidth(width());
    m_tracker.mousePressed(&m_cell, event->position(), cellFrame());
    update();
}

void QVTTransactionTemplateTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count just while the tracker follows a press; others are dropped without a repaint.
    if (!m_tracker.isTracking())
        return;
    m_tracker.mouseDragged(m_cell, event->position(), cellFrame());
    update();
}

void QVTTransactionTemplateTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of another button while the left one is held must not end the click being
    // tracked.
    if (event->button() != Qt::LeftButton || !m_tracker.isTracking())
        return;
    m_tracker.mouseReleased(m_cell, event->position(), cellFrame());
    update();
}
