/*
 * Carries one mouse gesture across separate calls, with m_field as its only memory: zero means no
 * field is tracked, and drags and releases then do nothing. The cell maps points to fields and
 * shows the highlight.
 */
#include "QVTTransactionTableHeaderClickTracker.h"

#include "QVTTransactionTableHeaderCell.h"

QVTTransactionTableHeaderClickTracker::QVTTransactionTableHeaderClickTracker()
    : QVTTransactionTableHeaderClickTracker(&QVTTransactionTableHeaderCell::isClickableField)
{
}

QVTTransactionTableHeaderClickTracker::QVTTransactionTableHeaderClickTracker(WillClick willClick)
    : m_willClick(std::move(willClick))
{
}

bool QVTTransactionTableHeaderClickTracker::mousePressed(QVTTransactionTableHeaderCell *cell, const QPointF &point,
                                                         const QRectF &cellFrame)
{
    // Clearing first drops a press whose release never came, so it cannot be reported by a later
    // one.
    m_field = 0;
    if (!cell)
        return false;
    const int field = cell->fieldForPoint(point, cellFrame);
    // An empty predicate accepts each nonzero field, since calling an empty std::function would
    // throw.
    if (field != 0 && (!m_willClick || m_willClick(field))) {
        m_field = field;
        cell->setHighlightField(field);
    }
    return true;
}

void QVTTransactionTableHeaderClickTracker::mouseDragged(QVTTransactionTableHeaderCell &cell, const QPointF &point,
                                                         const QRectF &cellFrame)
{
    if (!isTracking())
        return;
    cell.setHighlightField(cell.fieldForPoint(point, cellFrame) == m_field ? m_field : 0);
}

int QVTTransactionTableHeaderClickTracker::mouseReleased(QVTTransactionTableHeaderCell &cell, const QPointF &point,
                                                         const QRectF &cellFrame)
{
    if (!isTracking())
        return 0;
    // Worked out before m_field is cleared: pressing 3 and releasing over 5 gives 0.
    const int clicked = cell.fieldForPoint(point, cellFrame) == m_field ? m_field : 0;
    cell.setHighlightField(0);
    m_field = 0;
    return clicked;
}
