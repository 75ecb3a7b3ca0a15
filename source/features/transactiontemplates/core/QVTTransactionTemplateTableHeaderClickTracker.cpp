/*
 * Follows a mouse press on a header cell to its release and reports at most one clicked field.
 * m_field carries the state between the calls: mousePressed() sets it, drags and releases do
 * nothing while it is 0, and the release clears it.
 */
#include "QVTTransactionTemplateTableHeaderClickTracker.h"

#include "QVTTransactionTemplateTableHeaderViewCell.h"

QVTTransactionTemplateTableHeaderClickTracker::QVTTransactionTemplateTableHeaderClickTracker(WillClick willClick,
                                                                                             DidClick didClick)
    : m_willClick(std::move(willClick))
    , m_didClick(std::move(didClick))
{
}

bool QVTTransactionTemplateTableHeaderClickTracker::listTakesClickOnField(int field)
{
    return field != 0 && field != 1 && field != 6 && field != 11;
}

bool QVTTransactionTemplateTableHeaderClickTracker::mousePressed(QVTTransactionTemplateTableHeaderViewCell *cell,
                                                                 const QPointF &point, const QRectF &cellFrame)
{
    // A new press forgets the tracking of an earlier one whose release did not arrive.
    m_field = 0;
    if (!cell)
        return false;
    if (!m_didClick)
        return true;
    const int field = cell->fieldForPoint(point, cellFrame);
    if (field == 0 || (m_willClick && !m_willClick(field)))
        return true;
    m_field = field;
    cell->setHighlightField(field);
    return true;
}

void QVTTransactionTemplateTableHeaderClickTracker::mouseDragged(QVTTransactionTemplateTableHeaderViewCell &cell,
                                                                 const QPointF &point, const QRectF &cellFrame)
{
    if (!isTracking())
        return;
    // After a press on field 3, dragging over field 4 sets the highlight to 0, not to 4.
    cell.setHighlightField(cell.fieldForPoint(point, cellFrame) == m_field ? m_field : 0);
}

int QVTTransactionTemplateTableHeaderClickTracker::mouseReleased(QVTTransactionTemplateTableHeaderViewCell &cell,
                                                                 const QPointF &point, const QRectF &cellFrame)
{
    if (!isTracking())
        return 0;
    const int clicked = cell.fieldForPoint(point, cellFrame) == m_field ? m_field : 0;
    cell.setHighlightField(0);
    // Cleared before the callback, so a handler finds no tracking under way. m_didClick needs no
    // check here, since tracking starts only when it is set.
    m_field = 0;
    if (clicked != 0)
        m_didClick(clicked);
    return clicked;
}
