/*
 * Copies the rectangle at an accepted press and judges later drags and the release against that
 * copy.
 */
#include "QVTClearedGlyphClickTracker.h"

bool QVTClearedGlyphClickTracker::contains(const QRectF &rect, const QPointF &point)
{
    // A QRectF's right() is x + width: x 10, width 16 takes 10 but not 26.
    return rect.x() <= point.x() && point.x() < rect.right() && rect.y() <= point.y() && point.y() < rect.bottom();
}

bool QVTClearedGlyphClickTracker::mousePressed(const QPointF &point, Qt::MouseButton button, const QRectF &activeRect)
{
    // Any new press replaces the earlier state, so a refused one also ends tracking.
    m_tracking = button == Qt::LeftButton && contains(activeRect, point);
    m_highlighted = m_tracking;
    m_activeRect = m_tracking ? activeRect : QRectF();
    return m_tracking;
}

void QVTClearedGlyphClickTracker::mouseDragged(const QPointF &point)
{
    if (m_tracking)
        m_highlighted = contains(m_activeRect, point);
}

bool QVTClearedGlyphClickTracker::mouseReleased(const QPointF &point)
{
    if (!m_tracking)
        return false;
    // Must precede cancel(), which empties the rectangle.
    const bool clicked = contains(m_activeRect, point);
    cancel();
    return clicked;
}

void QVTClearedGlyphClickTracker::cancel()
{
    m_tracking = false;
    m_highlighted = false;
    m_activeRect = QRectF();
}
